#!/usr/bin/env python3
"""Prints the day's word of a date (YYYY-MM-DD) as the game server picks it: the puzzle bank's
line at (days since 1970) mod its number of lines, field s1."""
import datetime
import json
import pathlib
import sys

bank = pathlib.Path(__file__).resolve().parent.parent / "gameserver/data/puzzle_bank.jsonl"
lines = [l for l in bank.read_text(encoding="utf-8").splitlines() if l.strip()]
days = (datetime.date.fromisoformat(sys.argv[1]) - datetime.date(1970, 1, 1)).days
print(json.loads(lines[days % len(lines)])["s1"])
