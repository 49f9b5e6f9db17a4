/*
 * Answers the sensor source's calls from the fake_hid that the_fake_hid points to, which a test
 * sets first, along with its out. A name read records its index, and a temperature read then uses
 * the latest one, so the order of calls matters. Closing notes how much output had been written by
 * then.
 */
#include "fake_hid_source.h"

#include <string.h>

#include "hid_source.h"

fake_hid *the_fake_hid;

const char *hid_open_source(hid_source *source, hid_open_failure *failure)
{
	memset(source, 0, sizeof *source);
	memset(failure, 0, sizeof *failure);
	the_fake_hid->opens++;
	return the_fake_hid->open_failure;
}

long hid_service_count(hid_source *)
{
	// Lets a test report a count that does not match the list, such as -3.
	if (the_fake_hid->count_given)
		return the_fake_hid->count;
	return static_cast<long>(the_fake_hid->services.size());
}

bool hid_service_name(hid_source *, int index, char *name)
{
	fake_hid *f = the_fake_hid;
	f->name_reads.push_back(index);
	const fake_service &s = f->services.at(static_cast<size_t>(index));
	if (!s.has_name)
		return false;
	memset(name, 0, NAME_BUF_SIZE);
	strncpy(name, s.name.c_str(), NAME_BUF_SIZE - 1);
	return true;
}

/* The current service is the one the last name read took, as on the
 * platform. */
bool hid_service_temperature(hid_source *, double *celsius)
{
	fake_hid *f = the_fake_hid;
	// Noted for the test to check; back() on an empty vector would be undefined.
	if (f->name_reads.empty()) {
		f->temp_without_name = true;
		return false;
	}
	int index = f->name_reads.back();
	f->temp_reads.push_back(index);
	const fake_service &s = f->services.at(static_cast<size_t>(index));
	if (!s.has_temp)
		return false;
	*celsius = s.temp;
	return true;
}

void hid_close_source(hid_source *)
{
	the_fake_hid->closes++;
	the_fake_hid->written_at_close = the_fake_hid->out->written();
}
