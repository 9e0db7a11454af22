# stelo_check_hosts(): every host setting (a cache variable STELO_*_HOST*) must be an https
# address or one on the loopback interface, whatever the build type: a plain-http host on the
# network would carry device identities and downloaded code in the clear.
function(stelo_check_hosts)
    get_cmake_property(variables CACHE_VARIABLES)
    foreach(variable IN LISTS variables)
        if(variable MATCHES "^STELO_.*_HOST")
            set(value "${${variable}}")
            if(NOT value MATCHES "^https://[^/]"
               AND NOT value MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/|$)")
                message(FATAL_ERROR
                    "${variable} must be an https address or a loopback address (is \"${value}\")")
            endif()
        endif()
    endforeach()
endfunction()
