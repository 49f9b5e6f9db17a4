// The files kept in fleet/, as text, from a mixin (mixin.libsonnet, or one
// with another _config): the generate script writes them.
function(mixin)
  local config = mixin._config;
  local yaml(value) = std.manifestYamlDoc(value, indent_array_in_object=true, quote_keys=false) + '\n';

  // One file: the groups of the rules and of the alerts, those of one name
  // made one group, its recording rules first, so that an alert reads them
  // as evaluated the same time.
  local groups = mixin.prometheusRules.groups + mixin.prometheusAlerts.groups;
  local names = std.foldl(function(seen, g) if std.member(seen, g.name) then seen else seen + [g.name], groups, []);
  local merged = [
    {
      name: name,
      rules: std.flattenArrays([g.rules for g in groups if g.name == name]),
    }
    for name in names
  ];

  // The defaults, one line an alert, for the top of the rule file.
  local defaults = std.join('', [
    '#   %s %s %sfor %s\n' % [
      rule.alert,
      rule.labels.severity,
      if std.objectHasAll(rule, 'threshold') then 'mean above %s °C over %s, ' % [rule.threshold, rule.window] else '',
      rule['for'],
    ]
    for g in mixin.prometheusAlerts.groups
    for rule in g.rules
  ]);

  {
    'thermal-rules.yml': |||
      # Prometheus rules for Macs whose node_exporter serves the probes'
      # readings (thermal-textfile.sh writing thermal.prom for the textfile
      # collector every 15 seconds). Load it from prometheus.yml (rule_files);
      # check it with "promtool check rules thermal-rules.yml".
      #
      # Generated from the mixin in fleet/mixin (fleet/mixin/generate): change
      # its _config there, not this file. The Macs are those of
      # up{%(macSelector)s}; the alerts and their defaults (config.libsonnet
      # says why each is what it is):
      #
    ||| % config + defaults + '\n' + yaml({ groups: merged }),

    'alertmanager.yml': |||
      # Alertmanager's configuration for the alerts of thermal-rules.yml:
      # routed by severity, grouped so that many Macs with the same fault
      # make one notification, a Mac's GPU warning held back while the same
      # GPU is critical. Check it with "amtool check-config alertmanager.yml",
      # and the routing with
      # "amtool config routes test --config.file=alertmanager.yml %(routingWords)s severity=critical".
      #
      # Generated from the mixin in fleet/mixin (fleet/mixin/generate). It is
      # a whole configuration, but only the route under "routes", its two
      # receivers and the inhibit rule are the thermal alerts': with an
      # Alertmanager you already run, merge-route (beside this file) adds
      # them to your configuration, the route after your routes at the top
      # that continue and before the first that does not (a catch-all), as
      # fleet/README.md says. The route matches the thermal
      # alerts alone, by their label %(routingWords)s (never by name), so
      # every other alert of yours passes it by.
      #
      # The receivers here send nothing: give each the webhook, e-mail or chat
      # configuration of your team (https://prometheus.io/docs/alerting/latest/configuration/).
      # The root route and the receiver "default" stand for your own, which
      # keep every alert that is not a thermal one.
    ||| % { routingWords: std.join(' ', ['%s=%s' % [name, config.alertLabels[name]] for name in std.objectFields(config.alertLabels)]) } + yaml({
      route: {
        receiver: 'default',
        routes: [mixin.alertmanagerConfig.route],
      },
      receivers: [{ name: 'default' }] + mixin.alertmanagerConfig.receivers,
      inhibit_rules: mixin.alertmanagerConfig.inhibit_rules,
    }),
  } + {
    ['dashboards/' + name]: std.manifestJsonEx(mixin.grafanaDashboards[name], '  ') + '\n'
    for name in std.objectFields(mixin.grafanaDashboards)
  }
