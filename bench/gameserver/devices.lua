-- wrk script: every request names a device of its own ("b<thread>-<n>"), so that each one is a
-- first download or a first completion. MODE picks the script; LIMITS (a file written by an earlier
-- first-download run) makes the completion run reuse exactly the devices that downloaded.
local mode = os.getenv("MODE") or "download"
local day = os.getenv("DAY") or "1784073600"
local word = os.getenv("WORD") or "DANGERS"
local prefix = os.getenv("PREFIX") or "b"
local limitsFile = os.getenv("LIMITS")
local threads = {}
local nextId = 1

function setup(thread)
  thread:set("tid", nextId)
  nextId = nextId + 1
  table.insert(threads, thread)
  if mode ~= "download" and limitsFile then
    local f = io.open(limitsFile, "r")
    if f then
      local i = 1
      for line in f:lines() do
        if i == thread:get("tid") then thread:set("limit", tonumber(line)) end
        i = i + 1
      end
      f:close()
    end
  end
end

function init(args)
  counter = 0
end

function request()
  counter = counter + 1
  local n = counter
  if limit and limit > 0 then n = ((counter - 1) % limit) + 1 end
  local device = prefix .. tid .. "-" .. n
  if mode == "download" then
    return wrk.format("GET", "/zq_get_current.php?DEVICEID=" .. device .. "&CURRENTID=%2D1")
  elseif mode == "again" then
    return wrk.format("GET", "/zq_get_current.php?DEVICEID=" .. device .. "&CURRENTID=%2D1")
  else
    return wrk.format("GET", "/zq_get_results.php?DEVICEID=" .. device .. "&CURRENTID=" .. day ..
                      "&SOLUTION=" .. word .. "&VERSION=2")
  end
end

function done(summary, latency, requests)
  if mode == "download" and limitsFile then
    local f = io.open(limitsFile, "w")
    for _, t in ipairs(threads) do f:write(tostring(t:get("counter")) .. "\n") end
    f:close()
  end
end
