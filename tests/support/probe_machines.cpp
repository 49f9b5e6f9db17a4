#include "probe_machines.h"

#include "gpu_keys.h"

/* Every GPU key answered, alternating the two value types. */
static std::string all_keys_answered()
{
	std::string text = "smc service=present\n";
	for (int i = 0; i < GPU_KEY_COUNT; i++)
		text += std::string("smc key=") + GPU_KEYS[i] +
		        (i % 2 == 0 ? " type=\"flt \" bytes=00004842\n"
		                    : " type=sp78 bytes=2d80\n");
	return text;
}

/* A machine given by its profile, with the counts each probe must show. */
static machine counted(const std::string &name, const std::string &profile, int hid_listed,
                       int hid_events, int smc_exchanges)
{
	machine m;
	m.name = name;
	m.profile = profile;
	m.hid_listed = hid_listed;
	m.hid_events = hid_events;
	m.smc_exchanges = smc_exchanges;
	return m;
}

/* The name of the machine whose HID open fails by fault: "fault_number_1". */
static std::string fault_name(const char *fault)
{
	std::string name = std::string("fault_") + fault;
	for (char &c : name)
		if (c == '=' || c == '"')
			c = '_';
	while (name.back() == '_')
		name.pop_back();
	return name;
}

static std::vector<machine> make_machines()
{
	std::vector<machine> list;
	machine builtin;
	builtin.name = "default";
	builtin.builtin = true;
	list.push_back(builtin);

	/* More services than a run visits, every one a classified sensor with
	 * a reading, so every visited service costs an event copy; the AppleSMC
	 * service is there, with no key. */
	list.push_back(counted("services_600",
	                       "hid product=\"GPU MTR Temp Sensor1\" temp=50.5 repeat=200\n"
	                       "hid product=\"GPU Hotspot\" temp=61 repeat=200\n"
	                       "hid product=\"SOC MTR Temp Sensor0\" temp=44 repeat=200\n",
	                       600, 512, 46));

	/* Names of every kind: only a classified name costs an event copy,
	 * whether or not the service then has a reading. */
	list.push_back(
		counted("mixed_names",
	                "hid product=\"GPU MTR Temp Sensor1\" temp=50\n"
	                "hid product=\"GPU Hotspot\" temp=none\n"
	                "hid product=\"PMU tdie1\" temp=40\n"
	                "hid product=\"Battery\" temp=30\n"
	                "hid product=none temp=45\n"
	                "hid product=number temp=45\n"
	                "hid product=\"\" temp=45\n"
	                "hid product=\"Ambient Light Sensor\" temp=none page=0xff0c usage=4\n",
	                7, 3, 46));

	list.push_back(counted("no_services", "# nothing at all\n", 0, 0, 46));
	list.push_back(counted("keys_46", all_keys_answered(), 0, 0, 92));

	/* Keys that stop after the first exchange and keys that need both. */
	list.push_back(counted("odd_keys",
	                       "smc service=present\n"
	                       "smc key=Tg0U type=\"flt \" bytes=00004842 info=fail\n"
	                       "smc key=Tg0X type=\"flt \" bytes=00004842 size=0\n"
	                       "smc key=Tg0d type=\"flt \" bytes=00004842 size=33\n"
	                       "smc key=Tg0g type=\"flt \" bytes=00004842 read=fail\n"
	                       "smc key=Tg0j type=ui16 bytes=2f44\n"
	                       "smc key=Tg1Y type=sp78 bytes=2d80 info=result:132\n"
	                       "smc key=Tg1c type=sp78 bytes=2d80 read=short\n",
	                       0, 0, 1 + 1 + 1 + 2 + 2 + 1 + 2 + 39));

	for (const char *service : {"absent", "refused"}) {
		machine m = counted(std::string("smc_") + service,
		                    std::string("smc service=") + service + "\n", 0, 0, 0);
		m.smc_connects = false;
		list.push_back(m);
	}

	/* Each stage of the HID open failing in turn. */
	const char *const open_faults[] = {
		"dlopen",   "dlsym=\"IOHIDServiceClientCopyEvent\"",
		"client",   "number=1",
		"number=2", "dictionary",
		"services",
	};
	for (const char *fault : open_faults) {
		machine m = counted(fault_name(fault),
		                    "hid product=\"GPU MTR Temp Sensor1\" temp=50\n"
		                    "fault " +
		                            std::string(fault) + "\n",
		                    UNKNOWN, 0, 46);
		m.hid_opens = false;
		list.push_back(m);
	}
	return list;
}

const std::vector<machine> &machines()
{
	static const std::vector<machine> list = make_machines();
	return list;
}

probe_request request_on(const std::string &program, const machine &m)
{
	probe_request request;
	request.program = program;
	request.builtin_machine = m.builtin;
	request.profile = m.profile;
	return request;
}
