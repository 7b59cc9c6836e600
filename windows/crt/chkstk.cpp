// __chkstk: the stack probe the compiler calls before setting up a frame
// larger than a page, with the frame size in eax (rax).
//
// Windows commits a thread's stack one page at a time as code touches the
// guard page below it, so a frame must be entered page by page from the
// top.  On 32-bit x86 the probe also moves esp down by the frame size
// itself (the caller does not), keeping every register but esp and eax.
// On x64 it only touches the pages and leaves rsp to the caller, which
// subtracts rax itself; it may use r10 and r11 and keeps every other
// register.  Working in those two alone it never moves rsp, so it is a
// leaf function that needs no unwind information.
#if defined(__x86_64__)
__asm__(".text\n"
        ".globl __chkstk\n"
        "__chkstk:\n"
        "    movq %rax, %r11\n"     // what is left to probe
        "    leaq 8(%rsp), %r10\n"  // rsp as the caller had it
        "    cmpq $0x1000, %r11\n"
        "    jb 2f\n"
        "1:  subq $0x1000, %r10\n"
        "    testq %r10, (%r10)\n"  // touch each page in turn
        "    subq $0x1000, %r11\n"
        "    cmpq $0x1000, %r11\n"
        "    jae 1b\n"
        "2:  subq %r11, %r10\n"
        "    testq %r10, (%r10)\n"  // and the last, partial one
        "    retq\n");
#else
__asm__(".text\n"
        ".globl __chkstk\n"
        ".globl __alloca_probe\n"
        "__chkstk:\n"
        "__alloca_probe:\n"
        "    pushl %ecx\n"
        "    leal 8(%esp), %ecx\n"  // esp as the caller had it
        "    cmpl $0x1000, %eax\n"
        "    jb 2f\n"
        "1:  subl $0x1000, %ecx\n"
        "    testl %ecx, (%ecx)\n"  // touch each page in turn
        "    subl $0x1000, %eax\n"
        "    cmpl $0x1000, %eax\n"
        "    jae 1b\n"
        "2:  subl %eax, %ecx\n"
        "    testl %ecx, (%ecx)\n"   // and the last, partial one
        "    leal 4(%esp), %eax\n"   // where the return address is
        "    movl %ecx, %esp\n"      // the new stack top
        "    movl -4(%eax), %ecx\n"  // the caller's ecx back
        "    pushl (%eax)\n"         // the return address on the new top
        "    subl %esp, %eax\n"
        "    ret\n");
#endif
