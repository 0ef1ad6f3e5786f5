function post_install (desc)
  % Run by pkg install once the files are in place: moves each plug-in's help text
  % beside its module in the architecture folder, where Octave reads the help of a MEX
  % module (the .m file of the same name in the same folder) and where a native module,
  % which carries its own help, comes before the .m file of its name.
  modules = [dir(fullfile (desc.archprefix, '*', '*.oct')); dir(fullfile (desc.archprefix, '*', '*.mex'))];
  if (isempty (modules))
    error ('cascade: no module was built in %s', desc.archprefix);
  end
  for k = 1:numel (modules)
    [~, nom] = fileparts (modules(k).name);
    aide = fullfile (desc.dir, [nom '.m']);
    if (exist (aide, 'file'))
      [ok, message] = movefile (aide, modules(k).folder);
      if (! ok)
        error ('cascade: cannot move the help text of %s: %s', nom, message);
      end
    end
  end
end
