%SIMULER_FENETRE  A window of the field that simuler_cascade makes with a given seed.
%
%   [Qr, T, Z] = simuler_fenetre(fenetre, graine, x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle)
%   [Qr, T, Z] = simuler_fenetre(fenetre, graine, x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle, forme)
%   [Qr, T, Z, x, y] = simuler_fenetre(...)
%
%   Computes a block of the field of the simulation
%     setenv('CASCADE_GRAINE', num2str(graine));
%     [Qr, T, Z, x, y] = simuler_cascade(x_max, y_max, r_min, dx, type_loi, parametres_loi, motif, angle [, forme]);
%   without the rest of the field: the same bytes as
%     Qr(l:l+nl-1, c:c+nc-1)
%   for fenetre = [c l nc nl], with the draws that reach the window and their zone
%   list. Windows computed separately, on any machine, assemble into the whole field.
%
%   Inputs:
%     fenetre   1x4 or 4x1 integers [c l nc nl]: first column and first row of the
%               window (1-based, as Qr is indexed: column c is the node abscissa
%               (c-1)*dx, row l the ordinate (l-1)*dx), then its numbers of columns
%               and rows, at least 1 each; the window must lie in the grid of
%               fix(x_max/dx) + 1 columns and fix(y_max/dx) + 1 rows.
%     graine    1x1 integer from 0 to 4294967295: the seed of the whole simulation,
%               as CASCADE_GRAINE would give it (CASCADE_GRAINE itself is not read).
%     x_max ... forme   the inputs of simuler_cascade, checked as it checks them
%               (help simuler_cascade), except that the whole grid may hold more
%               than 2147483647 nodes (each side and the candidate count keep their
%               limits): a window of a field that no single call could make.
%
%   Outputs:
%     Qr  nl x nc double: the window's block of the whole normalised field.
%     T   6 x m double: the columns of the whole draw matrix whose pulses reach a
%         node of the window (their node ranges on the whole grid meet it), in the
%         whole matrix's order: shaper draws first, as there.
%     Z   1 x L double: the whole simulation's zone list, its shaper count that of T.
%         A zoom of a frame inside the window with T and Z gives the bytes of the
%         same zoom of the whole simulation's T and Z.
%     x   1 x nc double: the window's node abscissae ((c-1):(c+nc-2))*dx (only with
%         five outputs).
%     y   1 x nl double: the window's node ordinates ((l-1):(l+nl-2))*dx.
%
%   Example:
%     [Q, T, Z] = simuler_fenetre([65 33 64 32], 42, 1, 1, 0.01, 1/256, 1, [0 0.1 1], 2, 0);
%     setenv('CASCADE_GRAINE', '42');
%     Qr = simuler_cascade(1, 1, 0.01, 1/256, 1, [0 0.1 1], 2, 0);
%     unsetenv('CASCADE_GRAINE');
%     isequal(Q, Qr(33:64, 65:128))   % true
%
%   Cost: every candidate pulse of the whole domain is drawn and tested (three
%   random words each, on threads), and for law 1 the Gaussian pairs are counted up
%   to the window's last pulse; the other random words (one per pulse for law 2,
%   two for law 4) are skipped without being drawn. The field is computed on the window's nodes only, from its own pulses.
%
%   Notes:
%     - Refused inputs raise an error "simuler_fenetre: <message>" with the
%       identifier cascade:simuler_fenetre; nothing is created. Besides the
%       messages of simuler_cascade (a motif with shape data needs eleven inputs:
%       "Il faut onze arguments en entree !"):
%         "Il faut dix ou onze arguments en entree !"
%         "Il faut trois ou cinq arguments en sortie !"
%         "fenetre doit etre un vecteur de quatre entiers !"
%         "La premiere colonne et la premiere ligne de la fenetre doivent etre au moins 1 !"
%         "La fenetre doit avoir au moins une colonne et une ligne !"
%         "graine doit etre un entier de 0 a 4294967295 !"
%         "La fenetre doit tenir dans la grille de la simulation !"
%     - The convergence warning of simuler_cascade is issued alike.
%
%   See also SIMULER_CASCADE, ZOOMER_CASCADE.
