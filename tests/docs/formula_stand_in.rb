# ruby formula_stand_in.rb FORMULA install|post_install|test|service PREFIX
#
# Runs the install or the test block of a Homebrew formula over a stand-in
# for the few parts of Homebrew's Formula class that the project's formula
# uses, so that its commands and checks really run where there is no
# Homebrew: install in the current directory (a copy of the source tree)
# into PREFIX, as Homebrew's std_cmake_args say, then post_install_steps; test
# against what PREFIX holds, with Minitest's assertions as Homebrew's test
# blocks have them; service prints what the service block says, as JSON
# (run, run_type, interval, environment_variables, log_path,
# error_log_path); post_install runs the post-install alone, as brew
# postinstall does. PREFIX stands for the formula's keg and its opt link,
# with var under it; Homebrew's own prefix is PREFIX/homebrew, which holds
# no program of the formula's.
# Where it runs, it also holds the formula to those rules of Homebrew's own
# cops (Library/Homebrew/rubocops, as packaging/homebrew/COPS.md lists them)
# that can be checked without Homebrew: each offence is Homebrew's message.
# Exit 1: the block failed a check (an assertion, a command, JSON). Exit 2:
# anything else went wrong, in the formula or here. Exit 3: a cop's rule is
# broken.
require "json"
require "minitest"
require "pathname"
require "tmpdir"
require "fileutils"

# A rule of Homebrew's cops that the formula breaks, with the cop's message.
class CopOffense < StandardError; end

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

  %i[etc opt_bin opt_libexec opt_pkgshare opt_prefix opt_sbin var].each do |name|
    define_method(name) { @formula.send(name) }
  end

  # FormulaAudit/Service: the keg's paths change with each version.
  %i[bin libexec pkgshare prefix sbin share].each do |name|
    define_method(name) { raise CopOffense, "Use `opt_#{name}` instead of `#{name}` in service blocks." }
  end

  # The directories brew services makes before it starts the service
  # (FormulaWrapper#path_dirs, as FormulaAudit/InstallSteps reads them).
  def path_dirs
    dirs = @settings.values_at(:working_dir, :root_dir).compact.map { |dir| Pathname.new(dir) }
    dirs + @settings.values_at(:input_path, :log_path, :error_log_path).compact.map { |file| Pathname.new(file).dirname }
  end

  def std_service_path_env
    "#{@formula.homebrew_prefix}/bin:#{@formula.homebrew_prefix}/sbin:/usr/bin:/bin:/usr/sbin:/sbin"
  end

  %i[run run_type interval environment_variables log_path error_log_path keep_alive working_dir root_dir
     input_path].each do |name|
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
    %i[homepage license url sha256 version head depends_on].each do |name|
      define_method(name) { |*_args, **_options| nil }
    end

    # FormulaAudit/Desc (DescHelper#audit_desc), for a formula of a tap.
    def desc(text)
      name = self.name.gsub(/(?<!\A)([A-Z])/, "-\\1").downcase
      problem = if text.empty? then "The `desc` (description) should not be an empty string."
      elsif text.match?(/\A\s|\s\z/) then "Description shouldn't have leading or trailing spaces."
      elsif text.match?(/command ?line/i) then "Description should use \"command-line\"."
      elsif text.match?(/\A(the|an?)(?=\s)/i) then "Description shouldn't start with an article."
      elsif text.match?(/\A[a-z]/) && !%w[iOS iPhone macOS].include?(text.split.first)
        "Description should start with a capital letter."
      elsif text.match?(/\A#{name.delete("-").chars.join('[\s\-]?')}\b/i)
        "Description shouldn't start with the formula name."
      elsif text.end_with?(".") && !text.end_with?("etc.") then "Description shouldn't end with a full stop."
      elsif text.length > 80 then "Description is too long. It should be less than 80 characters."
      end
      raise CopOffense, problem if problem
    end

    def post_install_steps(&block)
      @post_install_steps = block
    end
    attr_reader :post_install_steps_block

    def test(&block)
      @test_block = block
    end

    def service(&block)
      @service_block = block
    end
    attr_reader :service_block

    def post_install_steps_block
      @post_install_steps
    end
  end

  # What post_install_steps may do here: make a directory, its base given
  # explicitly (FormulaAudit/InstallSteps), as a word (base: :var) or as the
  # path's first part ("{{var}}/...").
  class Steps
    BASES = %i[prefix bin libexec pkgshare var etc].freeze
    attr_reader :made

    def initialize(formula)
      @formula = formula
      @made = []
    end

    def mkdir_p(path, base: nil)
      if (template = path.match(%r{\A\{\{(\w+)\}\}/(.+)\z}))
        base = template[1].to_sym
        path = template[2]
      end
      raise CopOffense, "Formula install-step paths must specify their base explicitly." if base.nil?
      raise "the stand-in knows no base #{base}" unless BASES.include?(base)

      dir = @formula.send(base)/path
      dir.mkpath
      @made << dir
    end
  end

  # FormulaAudit/InstallSteps: a post-install runs as declared steps, and
  # not only to make directories that brew services makes itself.
  def run_post_install
    if respond_to?(:post_install)
      raise CopOffense, "Use `post_install_steps` for simple file preparation." \
                        " (Formulae must use `post_install_steps` instead of `post_install`.)"
    end
    return unless (block = self.class.post_install_steps_block)

    steps = Steps.new(self)
    steps.instance_eval(&block)
    return unless self.class.service_block

    service = Service.new(self)
    service.instance_eval(&self.class.service_block)
    return if steps.made.empty? || !(steps.made - service.path_dirs).empty?

    raise CopOffense, "`post_install_steps` only creates directories created by `brew services`."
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
    # FormulaAudit/CMakeArgs: no positional source directory.
    if cmd.to_s == "cmake" && args.first && !args.first.to_s.start_with?("-") && args.none? { |a| a.to_s.start_with?("-S") }
      raise CopOffense, "Use explicit `-S` and `-B` arguments for CMake."
    end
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
unless formula_file && %w[install post_install test service].include?(action) && prefix
  warn "usage: formula_stand_in.rb FORMULA install|post_install|test|service PREFIX"
  exit 2
end
begin
  load formula_file
  raise "#{formula_file} defines #{Formula.loaded.size} formulae, not one" unless Formula.loaded.size == 1

  formula = Formula.loaded.first.new(prefix)
  if action == "install"
    formula.install
    formula.run_post_install
  elsif action == "post_install"
    formula.run_post_install
  elsif action == "service"
    raise "#{formula_file} has no service block" unless formula.class.service_block

    service = Service.new(formula)
    service.instance_eval(&formula.class.service_block)
    puts JSON.generate(service.settings.transform_values { |value| value.is_a?(Array) ? value.map(&:to_s) : value })
    exit 0
  else
    raise "#{formula_file} has no test block" unless formula.class.test_block

    # Homebrew's testpath: a temporary directory, removed after the block.
    Dir.mktmpdir { |testpath| Dir.chdir(testpath) { formula.instance_eval(&formula.class.test_block) } }
  end
rescue CopOffense => e
  warn "#{action}: Homebrew's cops refuse the formula: #{e.message}"
  exit 3
rescue Minitest::Assertion, Formula::CommandFailed, JSON::ParserError => e
  warn "#{action} failed: #{e.class}: #{e.message}"
  exit 1
rescue StandardError, ScriptError => e
  warn "#{action} broke: #{e.class}: #{e.message}"
  exit 2
end
puts "#{action} passed"
