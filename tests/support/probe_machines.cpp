#include "probe_machines.h"

#include "gpu_keys.h"

/* Every GPU key answered, alternating the two value types. */
static std::string all_keys_answered()
{
	std::string text = "smc service=present\n";
	for (int i = 0; i < GPU_KEY_COUNT; i++)
		text += std::string("smc key=") + GPU_KEYS[i] +
		        (i % 2 == 0 ? " type=\"flt \" bytes=00004842\n" : " type=sp78 bytes=2d80\n");
	return text;
}

static std::vector<machine> make_machines()
{
	std::vector<machine> list;
	machine builtin;
	builtin.name = "default";
	builtin.builtin = true;
	list.push_back(builtin);

	/* More services than a run visits, every one a classified sensor with
	 * a reading, so every visited service costs an event copy. */
	machine many;
	many.name = "services_600";
	many.profile = "hid product=\"GPU MTR Temp Sensor1\" temp=50.5 repeat=200\n"
	               "hid product=\"GPU Hotspot\" temp=61 repeat=200\n"
	               "hid product=\"SOC MTR Temp Sensor0\" temp=44 repeat=200\n";
	many.hid_listed = 600;
	many.hid_events = 512;
	many.smc_exchanges = 46; /* the service is there, with no key */
	list.push_back(many);

	/* Names of every kind: only a classified name costs an event copy,
	 * whether or not the service then has a reading. */
	machine mixed;
	mixed.name = "mixed_names";
	mixed.profile = "hid product=\"GPU MTR Temp Sensor1\" temp=50\n"
	                "hid product=\"GPU Hotspot\" temp=none\n"
	                "hid product=\"PMU tdie1\" temp=40\n"
	                "hid product=\"Battery\" temp=30\n"
	                "hid product=none temp=45\n"
	                "hid product=number temp=45\n"
	                "hid product=\"\" temp=45\n"
	                "hid product=\"Ambient Light Sensor\" temp=none page=0xff0c usage=4\n";
	mixed.hid_listed = 7;
	mixed.hid_events = 3;
	mixed.smc_exchanges = 46;
	list.push_back(mixed);

	machine empty;
	empty.name = "no_services";
	empty.profile = "# nothing at all\n";
	empty.hid_listed = 0;
	empty.hid_events = 0;
	empty.smc_exchanges = 46;
	list.push_back(empty);

	machine keys;
	keys.name = "keys_46";
	keys.profile = all_keys_answered();
	keys.hid_listed = 0;
	keys.hid_events = 0;
	keys.smc_exchanges = 92;
	list.push_back(keys);

	/* Keys that stop after the first exchange and keys that need both. */
	machine odd_keys;
	odd_keys.name = "odd_keys";
	odd_keys.profile = "smc service=present\n"
	                   "smc key=Tg0U type=\"flt \" bytes=00004842 info=fail\n"
	                   "smc key=Tg0X type=\"flt \" bytes=00004842 size=0\n"
	                   "smc key=Tg0d type=\"flt \" bytes=00004842 size=33\n"
	                   "smc key=Tg0g type=\"flt \" bytes=00004842 read=fail\n"
	                   "smc key=Tg0j type=ui16 bytes=2f44\n"
	                   "smc key=Tg1Y type=sp78 bytes=2d80 info=result:132\n"
	                   "smc key=Tg1c type=sp78 bytes=2d80 read=short\n";
	odd_keys.smc_exchanges = 1 + 1 + 1 + 2 + 2 + 1 + 2 + 39;
	odd_keys.hid_listed = 0;
	odd_keys.hid_events = 0;
	list.push_back(odd_keys);

	machine absent;
	absent.name = "smc_absent";
	absent.profile = "smc service=absent\n";
	absent.smc_connects = false;
	absent.smc_exchanges = 0;
	absent.hid_listed = 0;
	absent.hid_events = 0;
	list.push_back(absent);

	machine refused;
	refused.name = "smc_refused";
	refused.profile = "smc service=refused\n";
	refused.smc_connects = false;
	refused.smc_exchanges = 0;
	refused.hid_listed = 0;
	refused.hid_events = 0;
	list.push_back(refused);

	/* Each stage of the HID open failing in turn. */
	const char *const open_faults[] = {
		"dlopen", "dlsym=\"IOHIDServiceClientCopyEvent\"", "client", "number=1",
		"number=2", "dictionary", "services",
	};
	for (const char *fault : open_faults) {
		machine failing;
		failing.name = std::string("fault_") + fault;
		for (char &c : failing.name)
			if (c == '=' || c == '"')
				c = '_';
		while (failing.name.back() == '_')
			failing.name.pop_back();
		failing.profile = "hid product=\"GPU MTR Temp Sensor1\" temp=50\n"
		                  "fault " + std::string(fault) + "\n";
		failing.hid_opens = false;
		failing.hid_events = 0;
		failing.smc_exchanges = 46;
		list.push_back(failing);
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
