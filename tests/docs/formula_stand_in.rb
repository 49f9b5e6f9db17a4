# ruby formula_stand_in.rb FORMULA install|test PREFIX
#
# Runs the install or the test block of a Homebrew formula over a stand-in
# for the few parts of Homebrew's Formula class that the project's formula
# uses, so that its commands and checks really run where there is no
# Homebrew: install in the current directory (a copy of the source tree)
# into PREFIX, as Homebrew's std_cmake_args say; test against what PREFIX
# holds, with Minitest's assertions as Homebrew's test blocks have them.
# Exit 1: the block failed a check (an assertion, a command, JSON). Exit 2:
# anything else went wrong, in the formula or here.
require "json"
require "minitest"
require "pathname"
require "tmpdir"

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
unless formula_file && %w[install test].include?(action) && prefix
  warn "usage: formula_stand_in.rb FORMULA install|test PREFIX"
  exit 2
end
begin
  load formula_file
  raise "#{formula_file} defines #{Formula.loaded.size} formulae, not one" unless Formula.loaded.size == 1

  formula = Formula.loaded.first.new(prefix)
  if action == "install"
    formula.install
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
