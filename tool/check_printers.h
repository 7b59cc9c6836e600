// How check shows its report: the advice in sentences, the table, JSON.
#pragma once

#include "sculpt/model_check.h"

#include <string>
#include <vector>

// The advice on each object, a line each: with `automatic` the best type
// and the others' figures; the cause of a large error where one shows; a
// prim the world cannot hold or stretches.
std::vector<std::string> check_advice(const check_report &report, bool automatic);

// The table, its legend and then the advice, on standard output.
void print_check_table(const check_report &report, bool automatic, const std::vector<std::string> &advice);

// The JSON array on standard output and the advice on standard error.
void print_check_json(const check_report &report, const std::vector<std::string> &advice);
