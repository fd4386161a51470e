#!/bin/sh
# The manual page as `man racefeed` shows it in the C locale (no LANG, as on a minimal system),
# where the formatter drops every character it cannot show: each Japanese name has its English
# meaning beside it in brackets, so no sentence loses a word. A word gone without one leaves two
# blanks between words, a blank before a comma or a full stop, or empty brackets.
# Usage: manual_page_in_c_locale.sh <racefeed.1>
set -eu
page=$(env -i PATH=/usr/bin:/bin MANWIDTH=80 man --nj -l "$1" 2>/dev/null)
holes=$(printf '%s\n' "$page" | grep -nE '[[:alnum:],;:]  +[[:lower:]]|[[:alnum:]] +[.,;:]( |$)|\( *[,)]|" *"' || true)
if [ -n "$holes" ]; then
    echo "words missing from the manual page in the C locale:"
    echo "$holes"
    exit 1
fi
