# Flags of the shipped binaries: small, no exceptions or RTTI, nothing unused.
# Without exceptions nothing unwinds through this code (32-bit Windows
# exceptions use SEH frames, not these tables), so no .eh_frame for it.
# Optimised whole at the link (-flto): the launcher's small files call each
# other across file boundaries, and the link inlines and drops what no caller
# needs (about 2.5 KB of MirvoDst.exe's code and data; bench/stub measures it).
# No stack probes: for Windows targets GCC probes the stack of every frame of
# a page or more (so that the guard page below the stack is met in order) and,
# to probe what is pushed too, passes every argument with a move into a frame
# reserved for them instead of a push. No frame of this code comes near a page
# (the largest is about 2.6 KB), so there is nothing to probe, and the pushes
# take 2.5 KB (6 %) less code in MirvoDst.exe. The errors keep it so: a frame
# that would need a probe (4000 bytes or more, or one sized at run time by a
# variable-length array or alloca) fails the build instead.
add_library(mirvo_product_flags INTERFACE)
target_compile_options(mirvo_product_flags INTERFACE
  -Os -flto -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -mno-stack-arg-probe -Werror=frame-larger-than=4000 -Werror=vla -Werror=alloca
  -Wall -Wextra -Wno-cast-function-type)
target_compile_definitions(mirvo_product_flags INTERFACE
  WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0400 WINVER=0x0400 NOMINMAX)
# The link compiles the code (-flto), so it gets the code generation flags too.
target_link_options(mirvo_product_flags INTERFACE -s -Wl,--gc-sections -flto -Os
  -mno-stack-arg-probe -Werror=frame-larger-than=4000 -Werror=vla -Werror=alloca)

# Copies a deliverable into dist/ after every build of it (and signs it there
# when the build is configured to sign, cmake/Signing.cmake).
function(mirvo_deliver target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${MIRVO_DIST_DIR}/
    VERBATIM)
  mirvo_sign_delivered(${target})
endfunction()
