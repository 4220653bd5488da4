#!/usr/bin/env bash
# Writes a program's manual page, gzipped, from its own --help: help2man for
# the program, and for kestrano-admin a COMMANDS section with every command's
# --help (commands within commands too), so no option is left out.
#
#   manpage.sh PROGRAM NAME VERSION OUT.1.gz
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 PROGRAM NAME VERSION OUT.1.gz" >&2; exit 2; }
program="$(realpath "$1")"
name="$2"
version="$3"
out="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Called by its bare name, the program shows that name in its usage lines,
# not the build folder's path.
mkdir "$work/bin"
ln -s "$program" "$work/bin/$name"
export PATH="$work/bin:$PATH"
# A command that draws (bill) starts Qt's offscreen platform, which wants one.
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

case "$name" in
  kestrano) summary="counter program of a dress and jewellery rental shop" ;;
  kestrano-admin) summary="create a Kestrano shop and look after its data" ;;
  *) summary="$name" ;;
esac

# One CLI11 help text as man page markup: the usage as a subsection, each
# option or argument as a tagged paragraph, every other line as text.
to_roff() {
  awk '
    function esc(s) { gsub(/\\/, "\\e", s); return s }
    function text(s) { s = esc(s); if (s ~ /^[.\047]/) s = "\\&" s; return s }
    function opt(s) { s = esc(s); gsub(/-/, "\\-", s); return s }
    NR == 1 { about = $0; next }
    /^Usage: / { sub(/^Usage: /, ""); print ".SS \"" esc($0) "\""; print text(about); next }
    # A heading waits for its first entry: a command with no option but
    # --help gets no empty "Options:".
    /^(Options|Positionals|Subcommands):$/ { heading = ($0 == "Positionals:") ? "Arguments:" : $0; next }
    /^  [^ ]/ {
      line = substr($0, 3)
      if (match(line, /  +/)) {
        tag = substr(line, 1, RSTART - 1); desc = substr(line, RSTART + RLENGTH)
      } else {
        tag = line; desc = ""
      }
      if (tag == "-h,--help") { skip = 1; next }
      skip = 0
      if (heading != "") { print ".PP"; print "\\fI" heading "\\fR"; heading = "" }
      print ".TP"; print "\\fB" opt(tag) "\\fR"
      if (desc != "") print text(desc)
      next
    }
    /^   +[^ ]/ { if (!skip) { sub(/^ +/, ""); print text($0) } next }
    /^$/ { next }
    { print ".PP"; print text($0) }
  '
}

commands_of() {
  sed -n '/^Subcommands:$/,/^$/p' | awk 'NR > 1 && NF { print $1 }'
}

describe() {
  local command=("$@")
  local help
  help="$("$name" "${command[@]}" --help)"
  printf '%s\n' "$help" | to_roff
  local sub
  for sub in $(printf '%s\n' "$help" | commands_of); do
    describe "${command[@]}" "$sub"
  done
}

include=()
top_commands="$("$name" --help | commands_of || true)"
if [ -n "$top_commands" ]; then
  echo "[COMMANDS]" >"$work/commands"
  for command in $top_commands; do
    describe "$command" >>"$work/commands"
  done
  include=(--include="$work/commands")
fi

help2man --no-info --no-discard-stderr --version-string="$version" --name="$summary" \
  "${include[@]}" --output="$work/page" "$name"
gzip -9nc "$work/page" >"$out"
