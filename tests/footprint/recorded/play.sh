#!/bin/sh
# Stands in for otool and nm when check_macho.cmake reads a recording
# instead of an executable:   play.sh FLAG... FILE
# prints the part of FILE headed "## TOOL FLAG" (its first flag), after the
# same part of the recording named on a "## base NAME" line, if any.
for file; do :; done
part() {
	sed -n "/^## [a-z]* $1\$/,/^## /{/^## /!p;}" "$2"
}
base=$(sed -n 's/^## base //p' "$file")
if [ -n "$base" ]; then
	part "$1" "$(dirname "$file")/$base"
fi
part "$1" "$file"
