#!/bin/sh
# capture_manpage_test.sh PAGE THERMALCAPTURE SIMULATED PROFILE...
#
# The manual page of thermalcapture passes mandoc's lint, and, on the
# simulated machine (SIMULATED=1), each profile line and probe's line its
# examples show is a line that thermalcapture writes for one of the given
# machine profiles.
set -u
. "$(dirname "$0")/../support/lib.sh"
page=$1 capture=$2 simulated=$3
shift 3
need mandoc

lint_page "$page"

if [ "$simulated" = 1 ]; then
	: > "$scratch/captured"
	for profile in "$@"; do
		THERMAL_SIM_PROFILE=$profile "$capture" >> "$scratch/captured" ||
			fail "thermalcapture failed on $profile"
	done
	grep -E '^(hid|smc|fault) |^# T|^# (hidthermal|keythermal) prints: ' "$page" > "$scratch/shown"
	[ -s "$scratch/shown" ] || fail "$page shows no profile line"
	while IFS= read -r line; do
		grep -qxF -- "$line" "$scratch/captured" ||
			fail "thermalcapture writes no such line: $line"
	done < "$scratch/shown"
fi
finish
