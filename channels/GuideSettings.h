#pragma once

// The programme guides' addresses (a local guide by its path), in a section of the channel
// file of their own: [Guide] with Count= and Url1=, Url2= ... A file without guides is written
// without the section.

#include <QStringList>

class TIniFile;

// The guides in order, each once.
extern QStringList GuideAddresses;

// Adds the addresses not kept yet, in order; the ones added.
QStringList AddGuideAddresses(const QStringList& addresses);

void LoadGuideSettings(const TIniFile& file);
void SaveGuideSettings(TIniFile& file);
