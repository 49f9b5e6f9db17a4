/*
 * Holds the list of programs under test and starts one of them on a simulated machine, handing
 * over the profile as a scratch file unless the machine is built in.
 */
#include "footprint.h"

const std::vector<program> &programs()
{
	static const std::vector<program> list = {{"hidthermal", HIDTHERMAL_PATH},
	                                          {"keythermal", KEYTHERMAL_PATH}};
	return list;
}

const program &hidthermal()
{
	// The index relies on the order in programs().
	return programs()[0];
}

const program &keythermal()
{
	return programs()[1];
}

probe_result run_on(const program &p, const machine &m, const std::vector<std::string> &settings)
{
	std::vector<std::string> all = settings;
	if (!m.builtin)
		all.push_back("THERMAL_SIM_PROFILE=" + write_scratch_file(m.name + ".profile", m.profile));
	return run_probe(p.path, all);
}

std::string case_name(const program &p, const machine &m)
{
	return std::string(p.name) + "_" + m.name;
}
