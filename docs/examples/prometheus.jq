# Turns the report lines of hidthermal and keythermal into the Prometheus text
# exposition format, for node_exporter's textfile collector:
#
#   { hidthermal; keythermal; } | jq -rs -f prometheus.jq > thermal.prom
#
# jq must slurp the lines (-s) and print raw text (-r). Each program's line is
# known by its members, so the lines may come in any order and may carry more
# members (such as the "time" and "probe" that thermal-log.sh adds); when a
# program has several lines, its last one counts. A temperature that is null
# gives no sample, and <program>_ok carries the status token as its label.
# Any other input stops jq with an error, so that a wrapper keeps its old file.

def gauge($name; $help; $value):
  "# HELP \($name) \($help)",
  "# TYPE \($name) gauge",
  if $value == null then empty else "\($name) \($value)" end;

def ok_gauge($name; $program; $status):
  "# HELP \($name) 1 if \($program) accepted a reading, else 0; the status label holds its status token.",
  "# TYPE \($name) gauge",
  "\($name){status=\"\($status)\"} \(if $status == "ok" then 1 else 0 end)";

# The line itself, or an error unless each of $members is a number or null
# and the status is a token.
def checked($members):
  if [$members[] as $m | has($m) and (.[$m] | type == "number" or type == "null")] | all
  then . else error("a temperature or count is missing or not a number: \(tojson)") end
  | if .status | type == "string" and test("^[a-z_]+$")
    then . else error("the status is missing or not a token: \(tojson)") end;

def hid_metrics:
  checked(["gpu_core_c", "gpu_hotspot_c", "soc_c", "gpu_sensors", "soc_sensors"])
  | gauge("hidthermal_gpu_core_celsius"; "Hottest accepted GPU core sensor reading of hidthermal, in degrees Celsius."; .gpu_core_c),
    gauge("hidthermal_gpu_hotspot_celsius"; "Hottest accepted GPU hotspot sensor reading of hidthermal, in degrees Celsius."; .gpu_hotspot_c),
    gauge("hidthermal_soc_celsius"; "Hottest accepted SoC sensor reading of hidthermal, in degrees Celsius."; .soc_c),
    gauge("hidthermal_gpu_sensors"; "Number of GPU core and hotspot readings that hidthermal accepted."; .gpu_sensors),
    gauge("hidthermal_soc_sensors"; "Number of SoC readings that hidthermal accepted."; .soc_sensors),
    ok_gauge("hidthermal_ok"; "hidthermal"; .status);

def smc_metrics:
  checked(["gpu_smc_c", "gpu_sensor_count"])
  | gauge("keythermal_gpu_celsius"; "Hottest accepted GPU key reading of keythermal, in degrees Celsius."; .gpu_smc_c),
    gauge("keythermal_gpu_sensors"; "Number of GPU keys whose reading keythermal accepted."; .gpu_sensor_count),
    ok_gauge("keythermal_ok"; "keythermal"; .status);

def is_hid: type == "object" and has("gpu_core_c");
def is_smc: type == "object" and has("gpu_smc_c");

if type != "array" then error("run jq with -s, to read all the lines at once") else . end
| (map(select((is_hid or is_smc) | not)) | first) as $stray
| if $stray != null then error("not a line of hidthermal or keythermal: \($stray | tojson)")
  elif length == 0 then error("no line of hidthermal or keythermal in the input")
  else . end
| (map(select(is_hid)) | last | values | hid_metrics),
  (map(select(is_smc)) | last | values | smc_metrics)
