/*
 * Declares a function that plant.cpp neither defines nor calls.
 */
#ifndef PLANT_UNNEEDED_H
#define PLANT_UNNEEDED_H

int plant_unused(void);

#endif
