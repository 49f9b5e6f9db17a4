// Alertmanager's route for the alerts, with its receivers and the inhibit
// rule among them: what alertmanager.yml holds under the root route.
{
  alertmanagerConfig+:: {
    local config = $._config,
    route: {
      matchers: ['alertname=~"Thermal.+"'],
      receiver: config.warningReceiver,
      // One notification per alert and severity, listing every Mac
      // concerned.
      group_by: ['alertname', 'severity'],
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
    // A critical GPU says all its warning would: the same Mac, scraped by
    // the same job (two Macs of one name in two jobs are two Macs). The only
    // inhibition among these alerts that can apply: the hot and no-reading
    // alerts need fresh readings, the stale and absent ones their absence.
    inhibit_rules: [
      {
        source_matchers: ['alertname="ThermalGpuHot"', 'severity="critical"'],
        target_matchers: ['alertname="ThermalGpuHot"', 'severity="warning"'],
        equal: ['instance', 'job'],
      },
    ],
  },
}
