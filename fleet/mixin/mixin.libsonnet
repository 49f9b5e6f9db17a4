// The thermal probes' mixin: Prometheus rules and alerts, the Alertmanager
// route they are sent by, and a dashboard, all from _config.
(import 'config.libsonnet') +
(import 'rules/rules.libsonnet') +
(import 'alerts/alerts.libsonnet') +
(import 'alerts/alertmanager.libsonnet') +
(import 'dashboards/dashboards.libsonnet')
