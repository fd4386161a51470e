"""Writes a UTF-8 text file again in UTF-16LE with its byte order mark, as Windows tools such as
Task Scheduler save and read their own text files. Usage: utf16_file.py SOURCE TARGET"""
import sys

with open(sys.argv[1], encoding="utf-8", newline="") as source:
    text = source.read()
with open(sys.argv[2], "wb") as target:
    target.write(b"\xff\xfe" + text.encode("utf-16-le"))
