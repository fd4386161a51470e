#!/bin/sh
# Runs a checker and fails when it fails or prints anything: the checkers used here say nothing
# about a file they accept.
set -eu
output=$("$@" 2>&1) || { echo "$output"; exit 1; }
if [ -n "$output" ]; then
    echo "$output"
    exit 1
fi
