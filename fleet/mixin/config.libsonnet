// The defaults, each with why it is what it is. Build with another one by
// adding to _config (see the README):
//   (import 'mixin.libsonnet') + { _config+:: { macSelector: 'job="buildfarm"' } }
// The rules hold for any scrape interval from 15 seconds to 2 minutes, with
// thermal.prom rewritten at least once a scrape, and for a Prometheus shared
// with other teams: only the Macs' node_exporters count.
{
  _config+:: {
    // Selectors are inserted between {} in Prometheus queries, as in
    // node-mixin and kubernetes-mixin.
    //
    // The Macs: every rule reads only the node_exporters this selects (the
    // job of prometheus.yml), through the recording rule thermal:mac:up,
    // and the dashboard lists them. Another job's node_exporter, a Linux
    // server's say, raises nothing and counts nowhere. The job is "macos",
    // as node-mixin's macOS part names it; to watch Macs of more jobs:
    // 'job=~"macos|buildfarm"'.
    macSelector: 'job="macos"',

    // Our file among those of the textfile collector: a name or a path
    // ending in thermal.prom.
    textfileSelector: 'file=~"(.*/)?thermal[.]prom"',

    // Fresh readings: thermal.prom rewritten within this window, its
    // modification time changed at least once: five scrapes at the longest
    // interval, so that a lost scrape changes nothing. The Mac's own clock
    // is never compared with the server's, so a Mac whose clock is off still
    // reads as fresh while it writes.
    freshWindow: '10m',

    // ThermalGpuHot (warning): the mean of the hottest GPU reading above
    // 90 °C over 10 minutes, for 5 minutes. 90 °C is 25 below the 115 °C the
    // probes accept at most, and far above the 30 to 46 °C of the published
    // readings of real Macs; the mean over ten minutes rides over the dips of
    // a GPU that switches between loads (95 and 89 °C, minute by minute,
    // pages), and five minutes of it is a sustained load without enough
    // cooling.
    gpuHotThreshold: 90,
    gpuHotWindow: '10m',
    gpuHotFor: '5m',

    // The critical one: above 100 °C over 5 minutes, for 2 minutes: within
    // 15 °C of the 115 °C at which the probes stop believing a reading; the
    // Mac is about to throttle or shut down.
    gpuCriticalThreshold: 100,
    gpuCriticalWindow: '5m',
    gpuCriticalFor: '2m',

    // ThermalNoGpuReading: no GPU reading from either probe, for 15 minutes.
    // Every shipped model gives a GPU reading from one probe or the other;
    // fifteen minutes is sixty runs without one.
    noGpuReadingFor: '15m',

    // ThermalProbeFailing: a probe that fails in every run of the writer
    // (thermal_probes_run_failure_info), for 15 minutes, while the readings
    // are fresh: sixty runs in a row, so a probe that fails once (a run
    // that hit the time limit under load) and then runs again is no alert,
    // and a crash on some model, or a hang, is.
    probeFailingFor: '15m',

    // ThermalReadingsStale: thermal.prom not rewritten within freshWindow,
    // for 1 minute: exactly when the readings stop being fresh, so a hot
    // alert that ends because its readings froze hands over to this one a
    // minute later, and a Mac just added (one scrape) is never stale.
    staleFor: '1m',

    // ThermalReadingsStoppedHot (critical): stale readings whose mean over
    // gpuCriticalWindow was above gpuCriticalThreshold, for 1 minute: a Mac
    // whose job dies while it is critical keeps its page, one minute after
    // the critical hot alert ends with the readings' freshness, until its
    // readings resume.
    stoppedHotFor: '1m',

    // ThermalReadingsAbsent: no thermal.prom while node_exporter is up, for
    // 10 minutes: the file was deleted or never written; ten minutes lets a
    // Mac being set up start its job.
    absentFor: '10m',

    // Every alert's runbook_url: this pattern with the alert's name in lower
    // case, its own section of fleet/README.md. Set it once, to your copy.
    runbookURLPattern: 'https://example.invalid/thermal-probes/fleet/README.md#%s',

    // Every alert's dashboard_url: the dashboard (dashboardUID) on the
    // Grafana at dashboardURL, showing the alert's Mac.
    dashboardURL: 'https://grafana.example.invalid',
    dashboardUID: 'thermal-probes',

    // Labels added to every alert; the Alertmanager route matches them,
    // never an alert's name.
    alertLabels: { component: 'thermal-probes' },

    // The route's group_by: one notification per alert and severity,
    // listing every Mac concerned, split by the cluster and Prometheus
    // external labels where a company sets them (absent, they group
    // together). The inhibit rule holds a critical and a warning to the same
    // Mac and to these labels but the alert's name and severity.
    groupLabels: ['alertname', 'severity', 'cluster', 'prometheus'],

    // Alertmanager's route (alertmanager.yml): its receivers, and how long
    // it waits before the first notification of a group, between two, and
    // before it repeats one (critical ones sooner).
    warningReceiver: 'thermal-warning',
    criticalReceiver: 'thermal-critical',
    groupWait: '30s',
    groupInterval: '5m',
    repeatInterval: '4h',
    criticalRepeatInterval: '1h',
  },
}
