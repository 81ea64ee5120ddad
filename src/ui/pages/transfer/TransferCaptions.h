#pragma once

#include <string>

#include "samples/ISampleListView.h"
#include "samples/SampleSorting.h"

// The words of the Sample Transfer page's buttons and hints, made from the list's state.

// "Transfer 2 Sample(s) = 0.34 MB to Device - 0 Invalid Sample(s)".
std::string TransferCaption(const ListCounts& counts);
// "Erase Nr: 3" for a chosen row, "Erase Sample" for none.
std::string EraseRowCaption(int row);
std::string KeyHintText(KeyHint hint);
// "Packet: 12/50" and "Total: 2/5" beside the bars of a running batch.
std::string PacketCaption(int packet, int count);
std::string TotalCaption(int done, int total);
// "Renumber - Start Note: C3", "Reset All - Initial Note: C3".
std::string RenumberCaption(int startNote);
std::string ResetAllCaption(int note);
// "Sort Samples:\nby Name" ...
const char* SortButtonCaption(SortKey key);
// What the Fine and Kn cells mean, for their tooltips.
const char* FineToolTip();
// Which note names the Key column shows.
const char* KeyToolTip();
