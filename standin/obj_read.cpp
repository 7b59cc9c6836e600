#include "standin.h"

ac_object *read_obj_file(const std::string &path, std::string *error) {
    if (error)
        *error = path + ": cannot read .obj files yet";
    return nullptr;
}
