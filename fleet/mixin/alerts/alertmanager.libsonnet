// Alertmanager's route for the alerts, with its receivers and the inhibit
// rule among them: what alertmanager.yml holds under the root route.
{
  alertmanagerConfig+:: {
    local config = $._config,
    local routing = ['%s="%s"' % [name, config.alertLabels[name]] for name in std.objectFields(config.alertLabels)],
    route: {
      matchers: routing,
      receiver: config.warningReceiver,
      group_by: config.groupLabels,
      group_wait: config.groupWait,
      group_interval: config.groupInterval,
      repeat_interval: config.repeatInterval,
      routes: [
        {
          matchers: ['severity="critical"'],
          receiver: config.criticalReceiver,
          repeat_interval: config.criticalRepeatInterval,
        },
      ],
    },
    receivers: [
      // Pages someone now: a GPU near its limit.
      { name: config.criticalReceiver },
      // A ticket or a chat message for the working day.
      { name: config.warningReceiver },
    ],
    // A Mac's critical alert says all its warning would: the same Mac,
    // scraped by the same job (two Macs of one name in two jobs are two
    // Macs), of the same cluster and Prometheus. Two of these alerts are
    // critical: beside ThermalGpuCritical only ThermalGpuHot and
    // ThermalProbeFailing can be active, beside ThermalReadingsStoppedHot
    // only ThermalReadingsStale, as the hot, no-reading and failing alerts
    // need fresh readings, the stale, stopped-hot and absent ones their
    // absence. There is no rule among the warnings: when both probes fail,
    // ThermalNoGpuReading and the two ThermalProbeFailing are all sent, the
    // one saying that the GPU goes unread, the others why.
    inhibit_rules: [
      {
        source_matchers: routing + ['severity="critical"'],
        target_matchers: routing + ['severity="warning"'],
        equal: ['instance', 'job'] + [
          name
          for name in config.groupLabels
          if name != 'alertname' && name != 'severity'
        ],
      },
    ],
  },
}
