// Where a player is: the country of a client address (through the GeoIP country database) and the
// English names shown for each country code. Codes are two lower-case letters; "XX" stands for a
// player the database cannot place when no default country is set.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tr::gameserver {

inline constexpr const char* kNoCountry = "XX";

class CountryLocator {
 public:
  virtual ~CountryLocator() = default;
  // The lower-case country code of an IPv4 or IPv6 address, or nothing when it cannot be placed.
  virtual std::optional<std::string> countryOf(const std::string& address) const = 0;
  // The database's own English name of a code, if it has one.
  virtual std::optional<std::string> nameOf(const std::string& iso) const = 0;
};

// Reads the legacy GeoIP country databases (IPv4 and IPv6 files; either may be missing).
class GeoIpLocator : public CountryLocator {
 public:
  // Nothing when neither file can be opened.
  static std::unique_ptr<GeoIpLocator> open(const std::filesystem::path& ipv4Path,
                                            const std::filesystem::path& ipv6Path);
  ~GeoIpLocator() override;
  std::optional<std::string> countryOf(const std::string& address) const override;
  std::optional<std::string> nameOf(const std::string& iso) const override;

 private:
  GeoIpLocator() = default;
  void* v4_ = nullptr;  // GeoIP*
  void* v6_ = nullptr;
};

// The countries a player can be counted under and their display names: the artwork's country list
// ("<iso>\t<NAME>" per line) when it is there, else every code the database knows.
class CountryDirectory {
 public:
  CountryDirectory(std::shared_ptr<const CountryLocator> locator,
                   std::optional<std::filesystem::path> listPath, std::optional<std::string> defaultCountry);

  // The code a completion from this address counts under ("XX" when unplaced and no default).
  std::string countryOfAddress(const std::string& address) const;
  // The name in capitals; empty for "XX".
  std::string nameOf(const std::string& iso) const;
  bool hasList() const { return !names_.empty(); }

 private:
  bool countable(const std::string& iso) const;

  std::shared_ptr<const CountryLocator> locator_;
  std::map<std::string, std::string> names_;
  std::string defaultCountry_;
};

// Two lower-case letters a-z.
bool isCountryCode(const std::string& text);

}  // namespace tr::gameserver
