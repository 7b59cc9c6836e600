// The .ac reader on one thread and on four, on any bytes: both refuse the
// input with the same message, or both read the same model.  A large
// object's plain lines are parsed by the crew in bulk (from 2,048 items on),
// so this is the target that reaches the threaded path: its seeds and its
// longest input are large enough to hold such an object.
#include "fuzz_support.h"

#include <cstdlib>

namespace {

struct reading {
    bool read = false;
    std::string text;  // the model saved, or the error
};

reading read_with_threads(const std::string &path, const char *threads)
{
    setenv("QELMPRIMS_READ_THREADS", threads, 1);
    reading result;
    std::string error;
    ac_object *root = read_ac_file(path, &error);
    result.read = root != nullptr;
    result.text = root ? ac_file_text(root) : error;
    if (root)
        host_delete_model(root);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::write_input("input.ac", data, size);
    const reading one = read_with_threads(path, "1");
    const reading four = read_with_threads(path, "4");
    fuzz::check(one.read == four.read, one.read ? "four threads refuse what one reads: " + four.text
                                                : "four threads read what one refuses: " + one.text);
    fuzz::check(one.text == four.text, one.read ? "four threads read another model than one"
                                                : "four threads refuse with another message: " + four.text
                                                      + " / " + one.text);
    return 0;
}
