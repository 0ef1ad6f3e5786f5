%ESSAI_OCTAVE  A plug-in that exercises the native Octave glue.
%
%   R = essai_octave(action, ...)
