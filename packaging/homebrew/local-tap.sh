#!/bin/sh
# packaging/homebrew/local-tap.sh
#
# The local tap local/thermal that the README's Homebrew steps and the
# macOS workflow install from, until the project is published (the
# formula's head names no repository yet): this clone's formula, whose head
# is a bare copy of the commit checked out here (as its main branch) in
# Homebrew's cache, trusted alone, as Homebrew 6 wants before any command
# but a fully qualified install loads a formula of a tap not its own. Run
# it again after a pull, then brew upgrade --fetch-HEAD
# local/thermal/thermal-probes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
formula=local/thermal/thermal-probes
command -v brew > /dev/null 2>&1 || {
	echo "local-tap.sh: brew is not on PATH: this makes a Homebrew tap, on a Mac with Homebrew" >&2
	exit 1
}

# tap-new without git: the tap needs no history, nor a git identity.
brew tap | grep -qx local/thermal || brew tap-new --no-git local/thermal > /dev/null
tap=$(brew --repository local/thermal)
bare=$(brew --cache)/thermal-probes.git
[ -d "$bare" ] || git init -q --bare "$bare"
git -C "$source" push -q --force "$bare" HEAD:refs/heads/main
sed "s|^  head .*|  head \"file://$bare\", branch: \"main\", using: :git|" "$here/thermal-probes.rb" \
	> "$tap/Formula/thermal-probes.rb"
brew trust --formula "$formula"
echo "local-tap.sh: $formula is trusted, and builds $(git -C "$source" rev-parse --short HEAD) of $source"
