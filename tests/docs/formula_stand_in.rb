# ruby formula_stand_in.rb FORMULA install|test|service PREFIX
#
# Runs the install or the test block of a Homebrew formula over a stand-in
# for the few parts of Homebrew's Formula class that the project's formula
# uses, so that its commands and checks really run where there is no
# Homebrew: install in the current directory (a copy of the source tree)
# into PREFIX, as Homebrew's std_cmake_args say, then post_install; test
# against what PREFIX holds, with Minitest's assertions as Homebrew's test
# blocks have them; service prints what the service block says, as JSON
# (run, run_type, interval, environment_variables, log_path,
# error_log_path). PREFIX stands for the formula's keg and its opt link,
# with var under it; Homebrew's own prefix is PREFIX/homebrew, which holds
# no program of the formula's.
# Exit 1: the block failed a check (an assertion, a command, JSON). Exit 2:
# anything else went wrong, in the formula or here.
require "json"
require "minitest"
require "pathname"
require "tmpdir"
require "fileutils"

# Homebrew's Pathname#install: copies each file into the directory, which
# it makes, keeping the file's mode.
class Pathname
  def install(*sources)
    mkpath
    sources.flatten.each { |source| FileUtils.cp(source.to_s, self, preserve: true) }
  end
end

# What a service block says; the formula's paths it names are the
# formula's own, as Homebrew's Service delegates them.
class Service
  attr_reader :settings

  def initialize(formula)
    @formula = formula
    @settings = {}
  end

  %i[bin etc libexec opt_bin opt_libexec opt_pkgshare opt_prefix opt_sbin var].each do |name|
    define_method(name) { @formula.send(name) }
  end

  def std_service_path_env
    "#{@formula.homebrew_prefix}/bin:#{@formula.homebrew_prefix}/sbin:/usr/bin:/bin:/usr/sbin:/sbin"
  end

  %i[run run_type interval environment_variables log_path error_log_path keep_alive working_dir].each do |name|
    define_method(name) { |value| @settings[name] = value }
  end
end

class Formula
  include Minitest::Assertions
  attr_accessor :assertions

  class CommandFailed < StandardError; end

  @loaded = []
  class << self
    attr_reader :loaded, :test_block

    def inherited(subclass)
      super
      Formula.loaded << subclass
    end

    # What the formula declares; nothing here acts on it.
    %i[desc homepage license url sha256 version head depends_on].each do |name|
      define_method(name) { |*_args, **_options| nil }
    end

    def test(&block)
      @test_block = block
    end

    def service(&block)
      @service_block = block
    end
    attr_reader :service_block
  end

  attr_reader :prefix

  def initialize(prefix)
    @prefix = Pathname.new(prefix)
    @assertions = 0
  end

  def bin
    prefix/"bin"
  end

  def man1
    prefix/"share/man/man1"
  end

  def libexec
    prefix/"libexec"
  end

  def pkgshare
    prefix/"share/thermal-probes"
  end

  def var
    prefix/"var"
  end

  def homebrew_prefix
    prefix/"homebrew"
  end

  alias opt_prefix prefix
  alias opt_bin bin
  alias opt_libexec libexec
  alias opt_pkgshare pkgshare
  %i[etc opt_sbin].each { |name| define_method(name) { prefix/name.to_s.delete_prefix("opt_") } }

  def std_cmake_args
    %W[-DCMAKE_INSTALL_PREFIX=#{prefix} -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_BUILD_TYPE=Release
       -DCMAKE_FIND_FRAMEWORK=FIRST -DCMAKE_VERBOSE_MAKEFILE=ON -Wno-dev -DBUILD_TESTING=OFF]
  end

  def system(cmd, *args)
    Kernel.system(cmd.to_s, *args.map(&:to_s)) ||
      raise(CommandFailed, "failed: #{[cmd, *args].join(" ")}")
  end

  def shell_output(cmd, result = 0)
    output = `#{cmd}`
    assert_equal result, $?.exitstatus, "exit status of #{cmd}"
    output
  end
end

formula_file, action, prefix = ARGV
unless formula_file && %w[install test service].include?(action) && prefix
  warn "usage: formula_stand_in.rb FORMULA install|test|service PREFIX"
  exit 2
end
begin
  load formula_file
  raise "#{formula_file} defines #{Formula.loaded.size} formulae, not one" unless Formula.loaded.size == 1

  formula = Formula.loaded.first.new(prefix)
  if action == "install"
    formula.install
    formula.post_install if formula.respond_to?(:post_install)
  elsif action == "service"
    raise "#{formula_file} has no service block" unless formula.class.service_block

    service = Service.new(formula)
    service.instance_eval(&formula.class.service_block)
    puts JSON.generate(service.settings.transform_values { |value| value.is_a?(Array) ? value.map(&:to_s) : value })
    exit 0
  else
    raise "#{formula_file} has no test block" unless formula.class.test_block

    Dir.chdir(Dir.mktmpdir) { formula.instance_eval(&formula.class.test_block) }
  end
rescue Minitest::Assertion, Formula::CommandFailed, JSON::ParserError => e
  warn "#{action} failed: #{e.class}: #{e.message}"
  exit 1
rescue StandardError, ScriptError => e
  warn "#{action} broke: #{e.class}: #{e.message}"
  exit 2
end
puts "#{action} passed"
