// The recording rules: the Macs, whether their readings are fresh, the
// hottest GPU reading of each, and the fleet at a glance.
{
  prometheusRules+:: {
    // thermal.prom's modification time, and COND of the Macs whose last
    // scrape served the file.
    local mtime = 'node_textfile_mtime_seconds{%(textfileSelector)s}' % $._config,
    local served(cond) = '%s and %s and on (instance, job) thermal:mac:up' % [cond, mtime],
    // The hottest GPU reading of each Mac whose readings are fresh.
    local freshGpu = 'max by (instance) (instance:thermal_gpu_celsius:max and on (instance, job) instance:thermal_readings:fresh)',
    groups+: [
      {
        name: 'thermal',
        rules: [
          // The Macs, one series each: the selector of _config.
          {
            record: 'thermal:mac:up',
            expr: 'up{%(macSelector)s}' % $._config,
          },
          // Whether a Mac's readings are fresh: the number of times
          // thermal.prom was rewritten within the window, present only when
          // it was, and while the Mac's last scrape served the file. A Mac
          // that stops being scraped (asleep, removed: Prometheus marks its
          // series stale at the first failed scrape) is fresh no more from
          // that scrape on, not a window later.
          {
            record: 'instance:thermal_readings:fresh',
            expr: served('changes(%s[%s]) > 0' % [mtime, $._config.freshWindow]),
          },
          // Whether they are stale: thermal.prom served by the last scrape,
          // and not rewritten within the window, on a Mac scraped at least
          // twice in it (a Mac just added is not stale before its second
          // write); the number of those scrapes, present only when stale.
          // Not fresh, on a Mac that is scraped: a lost scrape neither
          // starts nor ends it.
          {
            record: 'instance:thermal_readings:stale',
            expr: served('count_over_time(%(m)s[%(w)s]) >= 2 and changes(%(m)s[%(w)s]) == 0' % { m: mtime, w: $._config.freshWindow }),
          },
          // The hottest GPU reading of each Mac, from whichever probe gave
          // one: hidthermal's GPU core and hotspot sensors, keythermal's GPU
          // keys. A Mac on which neither reads the GPU has no sample. (Not
          // "a or b": "or" would keep only the first of two readings of one
          // Mac.)
          {
            record: 'instance:thermal_gpu_celsius:max',
            expr: 'max without (probe, sensor, part) (thermal_probes_temperature_celsius{sensor="gpu"}) and on (instance, job) thermal:mac:up',
          },
        ],
      },
      // The fleet at a glance, over the Macs whose readings are fresh: a Mac
      // whose job stopped with its GPU at 105 °C counts in none of these. A
      // Mac counts once, whatever labels its scrape adds: each is counted by
      // its instance.
      {
        name: 'thermal-fleet',
        rules: [
          {
            record: 'fleet:thermal_macs_reporting:count',
            expr: 'count(count by (instance) (instance:thermal_readings:fresh)) or vector(0)',
          },
          {
            record: 'fleet:thermal_macs_without_gpu_reading:count',
            expr: 'count(count by (instance) (instance:thermal_readings:fresh unless on (instance, job) instance:thermal_gpu_celsius:max)) or vector(0)',
          },
          // Each probe's statuses: how many Macs say each token.
          {
            record: 'fleet:thermal_probes:count',
            expr: 'count by (probe, status) (max by (instance, probe, status) (thermal_probes_status_info and on (instance, job) instance:thermal_readings:fresh))',
          },
          {
            record: 'fleet:thermal_gpu_celsius:max',
            expr: 'max(%s)' % freshGpu,
          },
          {
            record: 'fleet:thermal_gpu_celsius:quantile95',
            expr: 'quantile(0.95, %s)' % freshGpu,
          },
        ],
      },
    ],
  },
}
