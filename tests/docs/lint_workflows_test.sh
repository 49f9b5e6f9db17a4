#!/bin/sh
# lint_workflows_test.sh SOURCE_DIR
#
# tools/lint-workflows on small workflow files: a sound one passes (a GitHub
# expression in a script, a Python step skipped by name); a typo in a key
# fails against the schema; a shellcheck finding fails with the file's own
# line, the job and the step; each script is checked in the shell it runs in
# (the step's, the workflow's default, else bash). Skipped (exit 77) where
# the check tools are not installed (tools/install-deps check).
set -u
. "$(dirname "$0")/../support/lib.sh"
src=$1
if [ ! -x "$src/.deps/bin/action-validator" ] || ! command -v shellcheck >/dev/null 2>&1; then
	echo "skipped: the workflow check tools are not installed (tools/install-deps check installs them)"
	exit 77
fi

# workflow NAME: writes $scratch/NAME.yml from standard input.
workflow() {
	cat > "$scratch/$1.yml"
}
workflow sound <<'END'
name: sound
on: push
jobs:
  build:
    runs-on: ubuntu-latest
    steps:
      - uses: actions/checkout@v7
      - name: Print
        run: |
          name="${{ github.sha }}"
          echo "$name"
      - name: Python
        shell: python
        run: print("not a shell script; $unquoted")
END
workflow typo <<'END'
name: typo
on: push
jobs:
  build:
    runs_on: ubuntu-latest
    steps:
      - run: echo built
END
workflow unquoted <<'END'
name: unquoted
on: push
jobs:
  build:
    runs-on: ubuntu-latest
    steps:
      - run: echo first
      - name: Print
        run: |
          name=$(uname)
          cat $name.out
END
workflow sh_step <<'END'
name: sh step
on: push
jobs:
  build:
    runs-on: ubuntu-latest
    steps:
      - name: Bash test in bash
        run: if [[ -n "$HOME" ]]; then echo home; fi
      - name: Bash test in sh
        shell: sh
        run: if [[ -n "$HOME" ]]; then echo home; fi
END
workflow sh_default <<'END'
name: sh by default
on: push
defaults:
  run:
    shell: sh
jobs:
  build:
    runs-on: ubuntu-latest
    steps:
      - name: Bash test
        run: if [[ -n "$HOME" ]]; then echo home; fi
END

while IFS='|' read -r name want_status want_said; do
	"$src/tools/lint-workflows" "$scratch/$name.yml" > "$scratch/said" 2>&1
	status=$?
	said=$(sed "s|$scratch/||g" "$scratch/said")
	[ "$status" = "$want_status" ] || fail "$name: exit $status, not $want_status: $said"
	case $said in
	*"$want_said"*) ;;
	*) fail "$name: says '$said', not '$want_said'" ;;
	esac
done <<END
sound|0|sound.yml:14: job build, step 'Python': runs in python, not checked
typo|1|/jobs/build: Additional property 'runs_on' is not allowed
unquoted|1|unquoted.yml:11: job build, step 'Print': note: Double quote to prevent globbing and word splitting. [SC2086]
sh_step|1|sh_step.yml:11: job build, step 'Bash test in sh': warning: In POSIX sh, [[ ]] is undefined. [SC3010]
sh_default|1|sh_default.yml:11: job build, step 'Bash test': warning: In POSIX sh, [[ ]] is undefined. [SC3010]
END
# The same test in bash passes.
"$src/tools/lint-workflows" "$scratch/sh_step.yml" 2>&1 | grep -q "'Bash test in bash'" &&
	fail "a [[ ]] test in a bash step is a finding"
finish
