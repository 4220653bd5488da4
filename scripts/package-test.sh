#!/usr/bin/env bash
# Tries a built package on its own: unpacked into a scratch root (no install,
# no root), its programs answer, and its kestrano-admin makes a demo shop,
# checks it and prints a report, run from elsewhere with a home of their own and
# nothing of the source tree or the build in reach. Then lintian, which must
# find no error.
#
#   scripts/package-test.sh dist/kestrano_<version>_amd64.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb="$(realpath "$1")"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
mkdir "$scratch/home" "$scratch/work"
mkdir -m 700 "$scratch/run"
run() {
  (cd "$scratch/work" &&
    env -i HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@")
}
fail() { echo "package-test: $*" >&2; exit 1; }

version="$(dpkg-deb -f "$deb" Version)"
admin="$root/usr/bin/kestrano-admin"
[ "$(run "$admin" --version)" = "kestrano-admin $version" ] || fail "kestrano-admin --version is not $version"
[ "$(run "$root/usr/bin/kestrano" --version)" = "kestrano $version" ] || fail "kestrano --version is not $version"
# Every other place that names the version takes it from the same project version.
zcat "$root/usr/share/doc/kestrano/changelog.gz" | head -n 1 | grep -qF "kestrano ($version)" ||
  fail "the changelog does not begin with $version"
grep -qF "<release version=\"$version\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream release is not $version"
for page in kestrano kestrano-admin; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"$page $version\"" ||
    fail "the manual page of $page is not of $version"
done
run "$admin" --help >"$scratch/help.txt"
run "$root/usr/bin/kestrano" --help >/dev/null

# Each command of kestrano-admin has its part in the manual page.
zcat "$root/usr/share/man/man1/kestrano-admin.1.gz" >"$scratch/page"
commands="$(sed -n '/^Subcommands:$/,/^$/p' "$scratch/help.txt" | awk 'NR > 1 && NF { print $1 }')"
[ -n "$commands" ] || fail "kestrano-admin --help lists no commands"
for command in $commands; do
  grep -q "kestrano-admin $command" "$scratch/page" || fail "the manual page lacks $command"
done

shop="$scratch/shop"
printf 'admin-pass-1\nadmin-pass-1\nstaff-pass-1\nstaff-pass-1\n' |
  run "$admin" init --demo "$shop" >/dev/null
run "$admin" --folder "$shop" check
[ -s "$shop/Reports/Register_Bill.html" ] || fail "init wrote no bill layout"
run "$admin" --folder "$shop" report all-items --format pdf -o "$scratch/items.pdf" >/dev/null
[ -s "$scratch/items.pdf" ] || fail "no report was written"

appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root"/usr/share/applications/*.desktop
fi
lintian --fail-on error "$deb"
echo "package-test: $deb works unpacked on its own"
