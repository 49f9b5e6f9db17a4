# Homebrew formula for hidthermal, keythermal and thermalcapture, built from source with
# CMake. Homebrew installs formulae only from a tap; the README's "Install"
# section shows a local one, and .github/workflows/macos.yml installs and
# tests this file that way.
class ThermalProbes < Formula
  desc "GPU temperature probes that print one JSON line each"
  # TODO: the project's repository, once it is published.
  homepage "https://example.invalid/thermal-probes"
  license "ISC"
  head "https://example.invalid/thermal-probes.git", branch: "main"

  depends_on "cmake" => :build
  # The build targets arm64 and macOS 26: its programs do not start on
  # older releases.
  depends_on arch: :arm64
  depends_on macos: :tahoe

  def install
    system "cmake", "-S", ".", "-B", "build", "-DTHERMAL_TESTS=OFF", *std_cmake_args
    system "cmake", "--build", "build"
    # Every program and manual page of the project, as make install does.
    system "cmake", "--install", "build"
    # The fleet path: the textfile writer with its filter beside it, where
    # the service below runs it, and the server's examples (and the
    # dashboard) to copy from, with merge-route beside the alertmanager.yml
    # it merges.
    libexec.install "fleet/thermal-textfile.sh", "fleet/prometheus.awk"
    pkgshare.install "fleet/prometheus.yml", "fleet/thermal-rules.yml",
                     "fleet/alertmanager.yml", "fleet/merge-route",
                     "fleet/dashboards/thermal-probes.json"
  end

  # The directory of thermal.prom, for node_exporter's textfile collector
  # (its --collector.textfile.directory, in node_exporter.args), made at
  # install: node_exporter may start before the writer's service. Declared
  # as a step, as Homebrew's cops require (COPS.md beside this file).
  # var/log too: a first sudo brew services start would make it root's, and
  # the service, run as the user, could not write its log there.
  post_install_steps do
    mkdir_p "thermal-probes", base: :var
    mkdir_p "log", base: :var
  end

  # brew services start thermal-probes: every 15 s the writer rewrites
  # thermal.prom with the probes of this formula, found first on the PATH.
  # It keeps its own log (-l) under 1 MiB, moving it aside past that.
  service do
    run [opt_libexec/"thermal-textfile.sh", "-l", var/"log/thermal-probes.log",
         var/"thermal-probes/thermal.prom"]
    run_type :interval
    interval 15
    environment_variables PATH: "#{opt_bin}:#{std_service_path_env}"
    log_path var/"log/thermal-probes.log"
    error_log_path var/"log/thermal-probes.log"
  end

  test do
    require "json"

    # On any Mac, a real one or a virtual one, each probe exits 0 and prints
    # one JSON line with a status; only the status says what it could read.
    %w[hidthermal keythermal].each do |probe|
      lines = shell_output(bin/probe).lines
      assert_equal 1, lines.size, "#{probe} printed #{lines.size} lines"
      report = JSON.parse(lines.first)
      assert_kind_of String, report["status"], "#{probe} printed no status: #{lines.first}"
      assert_path_exists man1/"#{probe}.1"
    end

    # The capture describes the Mac as a machine profile, comments first.
    profile = shell_output(bin/"thermalcapture")
    assert_match(/\A# /, profile)
    assert_path_exists man1/"thermalcapture.1"
  end
end
