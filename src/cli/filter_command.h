#pragma once
// nibora2-cli filter IN OUT NAME [key=value ...]: one filter over a document's layer.
#include <string>
#include <vector>

int FilterCommandMain(const std::vector<std::string>& args);
extern const char* const kFilterUsage;
