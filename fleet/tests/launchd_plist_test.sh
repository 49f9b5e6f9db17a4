#!/bin/sh
# launchd_plist_test.sh BIN_DIR FLEET_DIR
#
# The launchd job is a well-formed property list of the plist structure; it
# runs thermal-textfile.sh every 15 seconds with a PATH that finds the
# installed probes, its log (-l) where its standard error goes; its install
# instructions put the script and the filter
# where it runs them; and its command, run as launchd would (a bare
# environment) with its paths moved into a scratch directory, writes the file.
set -u
. "$(dirname "$0")/lib.sh"
bin=$(cd "$1" && pwd) fleet=$2
plist=$fleet/local.thermal-textfile.plist
need xmllint

xmllint --noout --nonet "$plist" || fail "$plist is not well-formed XML"

# The structure of a property list: a dict holds key and value pairs.
cat > "$scratch/plist.dtd" <<'END'
<!ENTITY % value "(array | dict | string | data | date | integer | real | true | false)">
<!ELEMENT plist %value;>
<!ATTLIST plist version CDATA #FIXED "1.0">
<!ELEMENT array (%value;)*>
<!ELEMENT dict (key, %value;)*>
<!ELEMENT key (#PCDATA)>
<!ELEMENT string (#PCDATA)>
<!ELEMENT data (#PCDATA)>
<!ELEMENT date (#PCDATA)>
<!ELEMENT integer (#PCDATA)>
<!ELEMENT real (#PCDATA)>
<!ELEMENT true EMPTY>
<!ELEMENT false EMPTY>
END
# (without the DOCTYPE line, whose DTD is on the network; the DTD named by
# a relative path, as xmllint reads its argument as a URI, where a blank
# does not belong)
grep -v '^<!DOCTYPE plist ' "$plist" |
	(cd "$scratch" && xmllint --noout --nonet --dtdvalid plist.dtd -) 2> "$scratch/err" ||
	fail "$plist is not a property list: $(cat "$scratch/err")"

# value KEY [ELEMENT]: the value of KEY in the top dict.
value() {
	xmllint --nonet --xpath "string(/plist/dict/key[.='$1']/following-sibling::*[1]${2:+/$2})" "$plist"
}
element() {
	xmllint --nonet --xpath "name(/plist/dict/key[.='$1']/following-sibling::*[1])" "$plist"
}

[ "$(value Label)" = "$(basename "$plist" .plist)" ] ||
	fail "the Label '$(value Label)' is not the file's name"
[ "$(element StartInterval)" = integer ] && [ "$(value StartInterval)" = 15 ] ||
	fail "StartInterval is not the integer 15"
[ "$(element RunAtLoad)" = true ] || fail "RunAtLoad is not true"

count=$(xmllint --nonet --xpath "count(/plist/dict/key[.='ProgramArguments']/following-sibling::*[1]/string)" "$plist")
[ "$count" = 5 ] || fail "ProgramArguments has $count strings, not 5"
shell=$(value ProgramArguments 'string[1]')
script=$(value ProgramArguments 'string[2]')
option=$(value ProgramArguments 'string[3]')
log=$(value ProgramArguments 'string[4]')
prom=$(value ProgramArguments 'string[5]')
[ "$shell" = /bin/sh ] || fail "the job runs $shell, not /bin/sh"
[ "$(basename "$script")" = thermal-textfile.sh ] || fail "the job runs $script, not thermal-textfile.sh"
case $prom in /*.prom) ;; *) fail "the job writes $prom, not an absolute *.prom file" ;; esac
# The writer keeps its log (-l) where launchd puts what the shell says.
[ "$option" = -l ] && [ "$log" = "$(value StandardErrorPath)" ] ||
	fail "the job's log is not the writer's -l: $option $log, StandardErrorPath $(value StandardErrorPath)"

path=$(xmllint --nonet --xpath "string(/plist/dict/key[.='EnvironmentVariables']/following-sibling::dict[1]/key[.='PATH']/following-sibling::string[1])" "$plist")
case ":$path:" in *:/usr/local/bin:*) ;; *) fail "PATH '$path' lacks /usr/local/bin, where make install puts the probes" ;; esac
case ":$path:" in *:/opt/homebrew/bin:*) ;; *) fail "PATH '$path' lacks /opt/homebrew/bin, where Homebrew puts the probes" ;; esac
case ":$path:" in *:/usr/bin:*) ;; *) fail "PATH '$path' lacks /usr/bin, where macOS has awk" ;; esac

# The instructions in the comment install what the job runs, where it runs it.
scriptdir=$(dirname "$script")
grep -q "install -m 755 thermal-textfile.sh $scriptdir/\$" "$plist" ||
	fail "the instructions do not install thermal-textfile.sh into $scriptdir"
grep -q "install -m 644 prometheus.awk $scriptdir/\$" "$plist" ||
	fail "the instructions do not install prometheus.awk into $scriptdir"
grep -q "install -d .*$(dirname "$prom")" "$plist" ||
	fail "the instructions do not make $(dirname "$prom")"
grep -q "install -m 644 $(basename "$plist") /Library/LaunchDaemons/\$" "$plist" ||
	fail "the instructions do not install the job into /Library/LaunchDaemons"

# The job's command in a bare environment, its paths under $root, the
# probes first on its PATH (as make install would put them in /usr/local/bin).
root=$scratch/root
mkdir -p "$root$scriptdir" "$root$(dirname "$prom")"
cp "$fleet/thermal-textfile.sh" "$fleet/prometheus.awk" "$root$scriptdir/"
mkdir -p "$root$(dirname "$log")"
env -i PATH="$bin:$path" "$shell" "$root$script" -l "$root$log" "$root$prom" 2> "$scratch/err" ||
	fail "the job's command failed: $(cat "$scratch/err") $(cat "$root$log" 2>&1)"
grep -q '^thermal_probes_status_info{probe="hidthermal",status="[a-z_]*"} 1$' "$root$prom" &&
	grep -q '^thermal_probes_status_info{probe="keythermal",status="[a-z_]*"} 1$' "$root$prom" ||
	fail "the job wrote no status of both probes to $prom"
finish
