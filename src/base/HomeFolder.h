#pragma once

#include <string>

// The user's home folder: $HOME when it names one, else the password database's entry of this user
// (services, cron and "env -i" run without HOME). Empty when neither knows it.
std::string HomeFolder();
