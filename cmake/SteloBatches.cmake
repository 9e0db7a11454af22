# stelo_compile_in_batches(<target>...): the target's sources compile in batches of eight (CMake
# unity builds). Nearly every file includes the same large headers (Qt, QCoro, the standard
# library), which a batch parses once instead of eight times; a cold build, which CI runs twice on
# two cores, takes far less compiler time. Names local to a file must therefore be unique within
# its target. In a batch g++ takes every file but the first for a header and would warn on each
# class of a file that holds a member of a type local to that file.
function(stelo_compile_in_batches)
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endforeach()
endfunction()
