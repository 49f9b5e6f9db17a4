# Helpers for the fleet path's tests, sourced by each of them: those that
# every shell test shares (tests/support/lib.sh), and what starts and finds
# the Prometheus stack under test.
. "$(dirname "$0")/../../tests/support/lib.sh"

# The awks to run prometheus.awk under: the system's, and the BWK awk of a
# Mac's base system where it is installed as original-awk.
awks=awk
! command -v original-awk > /dev/null 2>&1 || awks="$awks original-awk"

# serve NAME LOG READY FUNCTION ARG...: FUNCTION ARG..., which starts a
# server on 127.0.0.1:$port, with $port a random port, until the server's
# page READY answers and the server still runs; a few ports are tried, as one
# may be taken.
serve() {
	name=$1 log=$2 ready=$3
	shift 3
	for attempt in 1 2 3 4 5; do
		port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
		"$@" > "$log" 2>&1 &
		pid=$!
		pids="$pids $pid"
		for i in $(seq 300); do
			if curl -fsS --max-time 2 "http://127.0.0.1:$port/$ready" > /dev/null 2>&1; then
				# Not another server that holds the port while ours fails.
				sleep 0.2
				kill -0 "$pid" 2>/dev/null && return 0
			fi
			kill -0 "$pid" 2>/dev/null || break
			sleep 0.1
		done
		kill "$pid" 2>/dev/null
		wait "$pid" 2>/dev/null
		: "$attempt" "$i"
	done
	echo "FAIL: $name did not start:" >&2
	cat "$log" >&2
	exit 1
}

# stack_program VAR UNPACKED_BIN NAME...: sets VAR to the path of the first
# of the NAMEs found for the Prometheus stack under test, and says which,
# with its version. Looked for in UNPACKED_BIN (where tools/install-deps
# unpacks a stack), then on the PATH (on a Mac, Homebrew's current stack);
# with THERMAL_STACK_ALONE=1 (the tests of the second stack), in UNPACKED_BIN
# alone, so that no program of the other stack stands in for a missing one.
stack_program() {
	var=$1 search=$2
	shift 2
	[ "${THERMAL_STACK_ALONE:-}" = 1 ] || search=$search:$PATH
	found=$(
		PATH=$search
		for name; do command -v "$name" && exit 0; done
		exit 1
	) || {
		echo "FAIL: $1 is not installed (tools/install-deps test provides it: Debian's packages, or Homebrew's)" >&2
		exit 1
	}
	eval "$var=\$found"
	echo "$var: $found ($("$found" --version 2>&1 | head -n 1))"
}

# routed_alone CONFIG: each line of standard input, "RECEIVER LABEL=VALUE...",
# is routed by CONFIG to RECEIVER alone (amtool config routes test, the
# amtool of stack_program); a failure for each line that is not.
routed_alone() {
	while read -r receiver labels; do
		# shellcheck disable=SC2086 # the labels are words
		"$amtool" config routes test --config.file="$1" --verify.receivers="$receiver" \
			$labels > "$scratch/routed" 2>&1 ||
			fail "$1 does not route $labels to $receiver alone: $(cat "$scratch/routed")"
	done
}
# find_alertmanager UNPACKED_BIN: $alertmanager, looked for as stack_program
# does, and alertmanager_of CONFIG DATA_DIR, which runs it for serve on
# 127.0.0.1:$port with no cluster port.
find_alertmanager() {
	stack_program alertmanager "$1" prometheus-alertmanager alertmanager
	alertmanager_share=$(cd "$(dirname "$(readlink -f "$alertmanager")")/../share" 2>/dev/null && pwd)
}
# Debian's Alertmanager reads its templates from /usr/share/prometheus/
# alertmanager, where only the installed package puts them. Unpacked into
# .deps/, it runs in a mount namespace of its own, with the unpacked
# /usr/share laid over the system's for it alone (unshare, as any user);
# nothing is installed, and no other process sees it.
alertmanager_of() {
	set -- --config.file="$1" --storage.path="$2" --web.listen-address="127.0.0.1:$port" \
		--cluster.listen-address=
	if [ -f "$alertmanager_share/prometheus/alertmanager/default.tmpl" ] &&
		[ ! -f /usr/share/prometheus/alertmanager/default.tmpl ] && [ "$(uname -s)" = Linux ]; then
		# shellcheck disable=SC2016 # the inner shell's arguments
		exec unshare --mount --map-root-user sh -c \
			'mount -t overlay overlay -o "lowerdir=$1:/usr/share" /usr/share && shift && exec "$@"' \
			sh "$alertmanager_share" "$alertmanager" "$@"
	fi
	exec "$alertmanager" "$@"
}

