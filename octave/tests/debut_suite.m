function debut_suite ()
  % Starts a run of an Octave suite: counters at zero, no core dump on a crash, this
  % folder and the modules of build/octave on the path.
  global resultats_tests
  resultats_tests = struct ('passes', 0, 'echecs', 0);
  crash_dumps_octave_core (false);
  ici = fileparts (mfilename ('fullpath'));
  addpath (ici);
  warning ('off', 'backtrace');
  modules = fullfile (ici, '..', '..', 'build', 'octave');
  if (isempty (file_in_loadpath ('simuler_cascade.m')) && exist (modules, 'dir'))
    addpath (modules);
  end
end
