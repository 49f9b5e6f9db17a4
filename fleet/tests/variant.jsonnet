// The mixin with another _config, as a company builds it: another job's
// Macs, other thresholds and durations, another runbook. mixin_test.sh
// generates its files and runs variant.test.yml on them.
(import '../mixin/mixin.libsonnet') + {
  _config+:: {
    macSelector: 'job="buildfarm"',
    gpuHotThreshold: 80,
    gpuHotWindow: '5m',
    gpuHotFor: '3m',
    gpuCriticalThreshold: 95,
    gpuCriticalWindow: '3m',
    gpuCriticalFor: '1m',
    runbookURLPattern: 'https://wiki.example.invalid/render/mac-thermal#%s',
    dashboardURL: 'https://grafana.render.example.invalid',
    alertLabels: { team: 'render' },
    groupLabels: ['alertname', 'severity', 'site'],
  },
}
