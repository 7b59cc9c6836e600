// The virtual table of type_info, which every type descriptor the compiler
// emits begins with (a descriptor is a type_info object: this pointer, the
// runtime's cache of the readable name, the decorated name).
//
// msvcrt.dll exports the table as data, but a descriptor is constant data
// that names the table's address, and an imported address exists only in
// the import slot at run time: a reference to the import would bind to the
// import thunk's code instead.  So each module defines the table itself.
// Nothing depends on its address being msvcrt's: the runtime tells types
// apart by their decorated names (type_info::operator==, __RTDynamicCast),
// and type_info::name is not virtual.
//
// The one slot is the scalar deleting destructor.  Type descriptors are
// static data of the module, never on a heap, so it frees nothing and only
// returns the object, as a deleting destructor does (32-bit: thiscall, the
// object in ecx, the flags on the stack, popped by the callee; x64: the
// object in rcx, the flags in edx).
#if defined(__x86_64__)
__asm__(".section .rdata,\"dr\"\n"
        ".p2align 3\n"
        ".globl \"??_7type_info@@6B@\"\n"
        "\"??_7type_info@@6B@\":\n"
        "    .quad type_info_deleting_destructor\n"
        ".text\n"
        ".p2align 4\n"
        "type_info_deleting_destructor:\n"
        "    movq %rcx, %rax\n"
        "    retq\n");
#else
__asm__(".section .rdata,\"dr\"\n"
        ".p2align 2\n"
        ".globl \"??_7type_info@@6B@\"\n"
        "\"??_7type_info@@6B@\":\n"
        "    .long type_info_deleting_destructor\n"
        ".text\n"
        ".p2align 4\n"
        "type_info_deleting_destructor:\n"
        "    movl %ecx, %eax\n"
        "    retl $4\n");
#endif
