select `a long backquoted name`, 'it\'s quoted', "double, quoted" from t where x = 1 and y = 2 and z = 3 or w = --5
# hash comment, long enough to be broken somewhere along here
delimiter ;