// The alerts. Each has a severity label, a summary that is the same for
// every Mac (so that Alertmanager groups them) and a description with the
// Mac, the value and the numbers of _config; every label the scrape gives
// (job, instance and any added in prometheus.yml) is kept, for routing.
//
// Errors of the textfile collector (node_textfile_scrape_error, for any file
// of its directory) are left to node_exporter's own alert,
// NodeTextFileCollectorScrapeError in its mixin: they do not say that our
// readings are missing. A Mac that cannot be scraped at all is up == 0, left
// to the usual alert on up.

// '10m' as a description says it: '10 minutes'.
local inWords(duration) =
  local count = std.parseInt(std.substr(duration, 0, std.length(duration) - 1));
  local unit = { s: 'second', m: 'minute', h: 'hour' }[duration[std.length(duration) - 1]];
  '%d %s%s' % [count, unit, if count == 1 then '' else 's'];

{
  prometheusAlerts+:: {
    local config = $._config,
    // Each window and duration of _config in words, as KEYWords.
    local words = config {
      [key + 'Words']: inWords(config[key])
      for key in std.objectFields(config)
      if std.endsWith(key, 'Window') || std.endsWith(key, 'For')
    },
    // threshold and window (hidden: the header of the rule file states
    // them) where the alert has them.
    local alert(name, severity, expr, duration, summary, description, threshold=null, window=null) = {
      alert: name,
      [if threshold != null then 'threshold']:: threshold,
      [if window != null then 'window']:: window,
      expr: expr % words,
      'for': duration,
      labels: config.alertLabels { severity: severity },
      annotations: {
        summary: summary,
        description: description % words,
        runbook_url: config.runbookURLPattern % std.asciiLower(name),
        dashboard_url: '%s/d/%s?var-mac={{ $labels.instance | urlquery }}' % [config.dashboardURL, config.dashboardUID],
      },
    },
    // An alert on a Mac's mean GPU reading over WINDOW above THRESHOLD,
    // of the Macs whose readings are READINGS (fresh or stale).
    local meanAbove(name, severity, window, threshold, readings, duration, summary, description) =
      alert(
        name,
        severity,
        'avg_over_time(instance:thermal_gpu_celsius:max[%s]) > %s and on (instance, job) instance:thermal_readings:%s' % [window, threshold, readings],
        duration,
        summary,
        description,
        threshold,
        window,
      ),
    groups+: [
      {
        // A name of its own, so that the rules and the alerts can be loaded
        // side by side (a PrometheusRule of both, as kube-prometheus builds
        // one); the kept file evaluates them in the recording rules' group.
        name: 'thermal-alerts',
        evaluatedWith:: 'thermal',
        rules: [
          meanAbove(
            'ThermalGpuHot',
            'warning',
            config.gpuHotWindow,
            config.gpuHotThreshold,
            'fresh',
            config.gpuHotFor,
            "A Mac's GPU runs hot.",
            'The GPU of {{ $labels.instance }} has averaged {{ printf "%%.1f" $value }} °C over %(gpuHotWindowWords)s, above %(gpuHotThreshold)s °C for %(gpuHotForWords)s. Look at its load and its airflow.',
          ),
          // The critical one has a name of its own: no name is used at two
          // severities, so that an inhibition by name and severity (as
          // kube-prometheus's) cannot hold back one Mac's warning with
          // another's critical.
          meanAbove(
            'ThermalGpuCritical',
            'critical',
            config.gpuCriticalWindow,
            config.gpuCriticalThreshold,
            'fresh',
            config.gpuCriticalFor,
            "A Mac's GPU is near its limit.",
            'The GPU of {{ $labels.instance }} has averaged {{ printf "%%.1f" $value }} °C over %(gpuCriticalWindowWords)s, above %(gpuCriticalThreshold)s °C for %(gpuCriticalForWords)s. Lighten its load now.',
          ),
          // Fresh readings, none of them of the GPU: both probes fail on
          // this Mac. One probe alone failing is what some models always do,
          // and no page: fleet:thermal_probes:count shows it. The
          // description says what each probe reported.
          alert(
            'ThermalNoGpuReading',
            'warning',
            'instance:thermal_readings:fresh unless on (instance, job) instance:thermal_gpu_celsius:max',
            config.noGpuReadingFor,
            'A Mac gives no GPU reading.',
            'Neither hidthermal nor keythermal has read the GPU of {{ $labels.instance }} for %(noGpuReadingForWords)s, though its readings are fresh.{{ with query (printf "thermal_probes_status_info{instance=%%q,job=%%q}" $labels.instance $labels.job) }} They report: {{ range $i, $s := . | sortByLabel "probe" }}{{ if $i }}, {{ end }}{{ $s.Labels.probe }} {{ $s.Labels.status }}{{ end }}.{{ end }}{{ range query (printf "thermal_probes_run_failure_info{instance=%%q,job=%%q}" $labels.instance $labels.job) | sortByLabel "probe" }} {{ .Labels.probe }} failed to run: {{ .Labels.reason }}{{ with .Labels.detail }} {{ . }}{{ end }}.{{ end }}',
          ),
          // A probe that fails in every run of the writer, while the file
          // is rewritten: the writer leaves it out and says how in
          // thermal_probes_run_failure_info. One alert per Mac and probe,
          // whatever the reason of each run (a probe that crashes one run
          // and hangs the next keeps its alert); the description gives the
          // reason and detail of the last run. Not held back when both
          // probes fail: ThermalNoGpuReading then says that the GPU goes
          // unread, these two say why. A frozen file that holds a failure
          // is ThermalReadingsStale's.
          alert(
            'ThermalProbeFailing',
            'warning',
            'max without (reason, detail) (thermal_probes_run_failure_info) and on (instance, job) instance:thermal_readings:fresh',
            config.probeFailingFor,
            'A thermal probe keeps failing on a Mac.',
            '{{ $labels.probe }} has failed on {{ $labels.instance }} in every run of the writer for %(probeFailingForWords)s, though its readings are fresh: its readings are left out of thermal.prom. {{ range query (printf "thermal_probes_run_failure_info{instance=%%q,job=%%q,probe=%%q}" $labels.instance $labels.job $labels.probe) }}Its last run: {{ .Labels.reason }}{{ with .Labels.detail }} {{ . }}{{ end }}.{{ end }}',
          ),
          // The file is there but not rewritten: its job stopped
          // (instance:thermal_readings:stale).
          alert(
            'ThermalReadingsStale',
            'warning',
            'instance:thermal_readings:stale',
            config.staleFor,
            "A Mac's readings are stale.",
            '{{ $labels.file }} on {{ $labels.instance }} has not been rewritten for over %(freshWindowWords)s, for %(staleForWords)s: its job is not running, or fails.',
          ),
          // Stale readings whose last GPU readings were critical: the job
          // stopped while the Mac was near its limit. The critical hot alert
          // ends with the readings' freshness; this one keeps the page a
          // page until the readings resume. Its own name: no alert name at
          // two severities.
          meanAbove(
            'ThermalReadingsStoppedHot',
            'critical',
            config.gpuCriticalWindow,
            config.gpuCriticalThreshold,
            'stale',
            config.stoppedHotFor,
            "A Mac's readings stopped while its GPU was near its limit.",
            'The readings of {{ $labels.instance }} have not been rewritten for over %(freshWindowWords)s, for %(stoppedHotForWords)s, and its last GPU readings averaged {{ printf "%%.1f" $value }} °C over %(gpuCriticalWindowWords)s, above %(gpuCriticalThreshold)s °C. Lighten its load now, and restart its job.',
          ),
          // node_exporter with its textfile collector answers, and serves
          // no thermal.prom.
          alert(
            'ThermalReadingsAbsent',
            'warning',
            '(node_textfile_scrape_error and on (instance, job) thermal:mac:up) unless on (instance, job) node_textfile_mtime_seconds{%(textfileSelector)s}',
            config.absentFor,
            'A Mac serves no readings.',
            'node_exporter on {{ $labels.instance }} has served no thermal.prom from its textfile directory for %(absentForWords)s: the file was deleted or never written.',
          ),
        ],
      },
    ],
  },
}
