#pragma once

#include <list>

#include "samples/SampleEntry.h"

class CSampleList;

// Sorts the entries by root key and gives each group of equal roots the keys nearest to its root,
// so that the ranges together cover 0..127 (a key halfway between two roots goes up). No rebuild.
// Bounds are not clamped: a root above 127 yields a range reaching above the keyboard.
void MapKeyRanges(std::list<SampleEntry>& entries);

// btnAutoMap "Auto Map": lays out the key ranges and rebuilds the rows; an empty list is left alone.
void OnAutoMap(CSampleList& list);
