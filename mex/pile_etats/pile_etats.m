%PILE_ETATS  Push simulation states onto, and pop them from, the stack file "pile.dat".
%
%   pile = pile_etats(pile, Qr, T, s1, s2, s3, s4, s5, s6, Z)                    push
%   [pile, Qr, T, s1, s2, s3, s4, s5, s6, Z] = pile_etats(pile)                  pop
%
%   Saves the nine arrays of a state at the end of the file "pile.dat" and reads
%   the last state back, last in first out, without keeping it in memory. The
%   file holds only the data; the index pile, which you keep and pass to every
%   call, says where each entry lies, and every call returns it updated.
%
%   Inputs and outputs:
%     pile  int32 5 x n: the stack index, one column [S; R; C; D; Z] per entry
%           (S the entry length in doubles, R x C the field, D draw columns, Z zone
%           list length), the last column the top. Start with an empty stack:
%           pile = zeros(5, 0, 'int32') (any array with 0 columns will do). A push
%           returns 5 x (n+1), a pop 5 x (n-1).
%     Qr    R x C double: a field, stored whole.
%     T     6 x D double: a draw matrix, 48 bytes per column, copied byte for byte.
%     s1..s6  six scalars (the first element of each is stored as it is, NaN and
%           Inf included), returned 1 x 1: for instance the parameters of the
%           simulation.
%     Z     1 x Z double: a zone list.
%
%   Example:
%     [Qr, T, Z] = simuler_cascade(1, 1, 0.05, 1/64, 2, [1 0 1], 2, 0);
%     pile = zeros(5, 0, 'int32');
%     pile = pile_etats(pile, Qr, T, 1, 1, 0.05, 1/64, 2, 1, Z);
%     [pile, Qr2, T2, a, b, c, d, e, f, Z2] = pile_etats(pile);   % Qr2 == Qr
%
%   Notes:
%     - "pile.dat" is written in the current directory. A push onto an empty
%       stack recreates it; popping the last entry empties it.
%     - Two Octave or MATLAB processes sharing the same "pile.dat" (same current
%       directory) are not protected from each other and corrupt their entries; an
%       index that does not match the file reads the wrong bytes.
%     - Errors arrive as "pile_etats: <message>" (identifier cascade:pile_etats), e.g. "pile_etats: Mauvais nombre
%       d'arguments !".
%
%   See also SIMULER_CASCADE, ZOOMER_CASCADE.
