/*
 * Answers every path with null, and a message if wanted.
 */
#include "standin.h"

ac_object *read_ac_file(const std::string &path, std::string *error) {
    if (error)
        *error = path + ": cannot read .ac files yet";
    return nullptr;
}
