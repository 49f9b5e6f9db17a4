/* The fault lines: which platform calls fail, and when. */
#include <string.h>

#include "profile_reader.h"

namespace profile_reader {

/* Each fault word names a rule: the platform function whose calls fail (any
 * fallible call for call= and from=), and what the word's value says. */
enum fault_value { FAULT_VALUE_NONE, FAULT_VALUE_ARGUMENT, FAULT_VALUE_OCCURRENCE };

struct fault_word {
	const char *word;
	const char *function;
	int value;        /* fault_value */
	uint64_t highest; /* the largest occurrence */
	int onward;       /* the occurrence and every later call */
	int once;         /* at most one line with this word */
};

static const fault_word FAULT_WORDS[] = {
	{"dlopen", "dlopen", FAULT_VALUE_NONE, 0, 0, 0},
	{"dlsym", "dlsym", FAULT_VALUE_ARGUMENT, 0, 0, 0},
	{"client", "IOHIDEventSystemClientCreate", FAULT_VALUE_NONE, 0, 0, 0},
	{"number", "CFNumberCreate", FAULT_VALUE_OCCURRENCE, 2, 0, 0},
	{"dictionary", "CFDictionaryCreate", FAULT_VALUE_NONE, 0, 0, 0},
	{"services", "IOHIDEventSystemClientCopyServices", FAULT_VALUE_NONE, 0, 0, 0},
	{"exchange", "IOConnectCallStructMethod", FAULT_VALUE_OCCURRENCE, UINT32_MAX, 0, 0},
	{"call", nullptr, FAULT_VALUE_OCCURRENCE, UINT32_MAX, 0, 0},
	{"from", nullptr, FAULT_VALUE_OCCURRENCE, UINT32_MAX, 1, 1},
};

/* The word's earlier line if it had one (with the same value, unless the
 * word is allowed once only). */
static const fault_word *earlier_word(const sim_profile *m, const fault_word *word,
                                      const sim_fault_rule *rule)
{
	for (size_t i = 0; i < m->fault_rule_count; ++i) {
		const sim_fault_rule *r = &m->fault_rules[i];
		int same_function = r->function && word->function
		                            ? strcmp(r->function, word->function) == 0
		                            : r->function == word->function;
		if (!same_function || r->onward != word->onward)
			continue;
		if (word->once)
			return word;
		if (r->occurrence != rule->occurrence)
			continue;
		if (word->value != FAULT_VALUE_ARGUMENT)
			return word;
		if (r->argument.length == rule->argument.length &&
		    memcmp(m->pool + r->argument.offset, m->pool + rule->argument.offset,
		           rule->argument.length) == 0)
			return word;
	}
	return nullptr;
}

int parse_fault(parser *p)
{
	if (p->field_count != 2)
		return fail(p, "fault takes exactly one item");
	const field *f = &p->fields[1];
	const fault_word *word = nullptr;
	for (const fault_word &w : FAULT_WORDS)
		if (name_is(f, w.word))
			word = &w;
	if (!word)
		return fail(p, "unknown fault \"%.*s\"", static_cast<int>(f->name_length),
		            reinterpret_cast<const char *>(f->name));
	if (word->value == FAULT_VALUE_NONE && f->has_value)
		return fail(p, "fault %s takes no value", word->word);
	if (word->value != FAULT_VALUE_NONE && !f->has_value)
		return fail(p, "fault %s needs a value", word->word);
	sim_profile *m = p->profile;
	if (m->fault_rule_count == SIM_MAX_FAULT_RULES)
		return fail(p, "more than %d fault lines", SIM_MAX_FAULT_RULES);
	sim_fault_rule rule = sim_fault_rule();
	rule.function = word->function;
	rule.onward = word->onward;
	size_t pool_length = m->pool_length;
	if (word->value == FAULT_VALUE_OCCURRENCE &&
	    !parse_number(p, f, 1, word->highest, &rule.occurrence))
		return 0;
	if (word->value == FAULT_VALUE_ARGUMENT && !keep_text(p, f, &rule.argument))
		return 0;
	if (earlier_word(m, word, &rule)) {
		m->pool_length = pool_length;
		if (word->once)
			return fail(p, "fault %s= given twice", word->word);
		if (word->value == FAULT_VALUE_NONE)
			return fail(p, "fault %s given twice", word->word);
		if (word->value == FAULT_VALUE_ARGUMENT)
			return fail(p, "fault %s=\"%s\" given twice", word->word, shown(f).text);
		return fail(p, "fault %s=%llu given twice", word->word,
		            static_cast<unsigned long long>(rule.occurrence));
	}
	m->fault_rules[m->fault_rule_count++] = rule;
	return 1;
}

} /* namespace profile_reader */
