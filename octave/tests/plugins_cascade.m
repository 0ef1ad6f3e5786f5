function noms = plugins_cascade ()
  % The seven plug-ins of the toolbox, in the order the suites run them.
  noms = {'simuler_cascade', 'zoomer_cascade', 'composer_zones', ...
          'masquer_image', 'tracer_spline', 'pile_etats', 'convertir_image'};
end
