% Cascade toolbox: compound Poisson cascade fields in two dimensions.
% Version 1.0 (MEX plug-ins, "MATLAB R14 native" interface)
%
% Simulation and refinement
%   simuler_cascade  - Simulate a cascade field over a rectangle.
%   zoomer_cascade   - Refine a frame of a simulation down to a smaller scale.
%   composer_zones   - Cut a simulation to an outline, or insert one into another.
%
% States
%   pile_etats       - Push and pop simulation states on the file "pile.dat".
%
% Display and outlines
%   convertir_image  - Convert a field to an 8-bit grey image; grey range of a frame.
%   masquer_image    - Cut out of an image the part inside a closed outline.
%   tracer_spline    - Sample a closed spline outline as a curve.
%
% Type "help <name>" for the call forms, inputs and outputs of each plug-in.
