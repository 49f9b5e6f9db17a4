# Turns the report lines of hidthermal and keythermal into the Prometheus text
# exposition format, for node_exporter's textfile collector:
#
#   { hidthermal; keythermal; } | jq -rs -f prometheus.jq > thermal.prom
#
# Each program's line is known by its members, so the lines may come in any
# order and may carry more members (such as the "time" and "probe" that
# thermal-log.sh adds); when a program has several lines, its last one
# counts. A temperature that is null gives no sample. Any other input stops
# jq with an error, so that a wrapper keeps its old file.

# jq must slurp the lines (-s) and print raw text (-r). prometheus.awk, which
# thermal-textfile.sh uses, writes the same samples with awk alone.

def family($name; $help):
  "# HELP \($name) \($help)", "# TYPE \($name) gauge";

def sample($name; $labels; $value):
  if $value == null then empty else "\($name){\($labels)} \($value)" end;

# The line itself, or an error unless each of $members is a number or null
# and the status is a token.
def checked($members):
  if [$members[] as $m | has($m) and (.[$m] | type == "number" or type == "null")] | all
  then . else error("a temperature or count is missing or not a number: \(tojson)") end
  | if .status | type == "string" and test("^[a-z_]+$")
    then . else error("the status is missing or not a token: \(tojson)") end;

def hid_checked: checked(["gpu_core_c", "gpu_hotspot_c", "soc_c", "gpu_sensors", "soc_sensors"]);
def smc_checked: checked(["gpu_smc_c", "gpu_sensor_count"]);

def is_hid: type == "object" and has("gpu_core_c");
def is_smc: type == "object" and has("gpu_smc_c");

if type != "array" then error("run jq with -s, to read all the lines at once") else . end
| (map(select((is_hid or is_smc) | not)) | first) as $stray
| if $stray != null then error("not a line of hidthermal or keythermal: \($stray | tojson)")
  elif length == 0 then error("no line of hidthermal or keythermal in the input")
  else . end
# Each program's last line, checked, or null when it has none (not empty,
# which would end the whole output).
| (map(select(is_hid)) | last | if . == null then null else hid_checked end) as $hid
| (map(select(is_smc)) | last | if . == null then null else smc_checked end) as $smc
| family("thermal_probes_temperature_celsius"; "Hottest reading a probe accepted of one kind of sensor (and part of it), in degrees Celsius."),
  ($hid | values | sample("thermal_probes_temperature_celsius"; "probe=\"hidthermal\",sensor=\"gpu\",part=\"core\""; .gpu_core_c),
    sample("thermal_probes_temperature_celsius"; "probe=\"hidthermal\",sensor=\"gpu\",part=\"hotspot\""; .gpu_hotspot_c),
    sample("thermal_probes_temperature_celsius"; "probe=\"hidthermal\",sensor=\"soc\""; .soc_c)),
  ($smc | values | sample("thermal_probes_temperature_celsius"; "probe=\"keythermal\",sensor=\"gpu\""; .gpu_smc_c)),
  family("thermal_probes_readings"; "Number of readings a probe accepted of one kind of sensor, the sensor label as the temperatures have it."),
  ($hid | values | sample("thermal_probes_readings"; "probe=\"hidthermal\",sensor=\"gpu\""; .gpu_sensors),
    sample("thermal_probes_readings"; "probe=\"hidthermal\",sensor=\"soc\""; .soc_sensors)),
  ($smc | values | sample("thermal_probes_readings"; "probe=\"keythermal\",sensor=\"gpu\""; .gpu_sensor_count)),
  family("thermal_probes_status_info"; "The status token a probe printed, as the status label."),
  ($hid | values | sample("thermal_probes_status_info"; "probe=\"hidthermal\",status=\"\(.status)\""; 1)),
  ($smc | values | sample("thermal_probes_status_info"; "probe=\"keythermal\",status=\"\(.status)\""; 1))
