#!/bin/sh
# homebrew_trust_test.sh SOURCE_DIR
#
# Homebrew 6 refuses to load a formula of a tap that is not its own until
# it is trusted; only a fully qualified brew install counts as trust by
# itself. In every place that gives brew commands for the local tap (the
# READMEs, the macOS workflow, packaging/homebrew/local-tap.sh), no brew
# command but tap-new, trust, tap, --repository, --cache, --prefix or a
# fully qualified install names the formula before it is trusted: before a
# brew trust, or a run of local-tap.sh, which trusts it. First on made-up
# lines, so that the check is seen to catch a wrong order.
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1

# untrusted FILE...: each line that loads the formula before its trust,
# as FILE:LINE: TEXT, each file read from its top.
untrusted() {
	awk '
		FNR == 1 { trusted = 0 }
		/local-tap[.]sh/ && !/^[[:space:]]*#/ { trusted = 1; next }
		/brew trust/ { trusted = 1; next }
		!trusted && /(^|[^[:alnum:]_.-])brew [[:alnum:]-]/ && /thermal-probes|local\/thermal/ {
			command = $0
			sub(/^(.*[^[:alnum:]_.-])?brew /, "", command)
			match(command, /^[[:alnum:]-]+/)
			verb = substr(command, 1, RLENGTH)
			if (verb ~ /^(tap-new|trust|tap|--repository|--cache|--prefix)$/) next
			if (verb == "install" && command ~ /local\/thermal\/thermal-probes/) next
			print FILENAME ":" FNR ": " $0
		}' "$@"
}

cat > "$scratch/good" <<'END'
brew tap-new --no-git local/thermal
tap=$(brew --repository local/thermal)
brew install --HEAD local/thermal/thermal-probes
brew trust --formula local/thermal/thermal-probes
brew style local/thermal/thermal-probes
brew services start thermal-probes
END
[ -z "$(untrusted "$scratch/good")" ] || fail "the check refuses a right order: $(untrusted "$scratch/good")"
while IFS='|' read -r case line; do
	printf 'brew tap-new --no-git local/thermal\n%s\nbrew trust --formula local/thermal/thermal-probes\n' "$line" \
		> "$scratch/bad"
	[ -n "$(untrusted "$scratch/bad")" ] || fail "the check misses $case before the trust"
done <<'END'
brew style|          brew style local/thermal/thermal-probes
brew audit|brew audit --strict local/thermal/thermal-probes
brew test|    brew test local/thermal/thermal-probes
brew services|sudo brew services start local/thermal/thermal-probes
an install by the short name|brew install --HEAD thermal-probes
END

untrusted "$src/README.md" "$src"/docs/*.md "$src/docs/examples/README.md" "$src/fleet/README.md" \
	"$src"/.github/workflows/*.yml \
	"$src/packaging/homebrew/local-tap.sh" > "$scratch/found"
[ ! -s "$scratch/found" ] || fail "brew loads the local tap's formula before trusting it:
$(cat "$scratch/found")"
# Without Homebrew (on Linux, say) local-tap.sh says so in one line.
PATH=/usr/bin:/bin sh "$src/packaging/homebrew/local-tap.sh" > "$scratch/out" 2> "$scratch/err" &&
	fail "local-tap.sh without brew succeeded"
[ "$(cat "$scratch/err")" = "local-tap.sh: brew is not on PATH: this makes a Homebrew tap, on a Mac with Homebrew" ] ||
	fail "local-tap.sh without brew says: $(cat "$scratch/err")"
grep -q '^brew trust --formula "\$formula"$' "$src/packaging/homebrew/local-tap.sh" ||
	fail "local-tap.sh does not trust the formula alone (brew trust --formula)"
finish
